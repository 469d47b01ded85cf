#include "testsupport.h"

#include <QDir>
#include <QProcess>

namespace TestSupport {

QString programPath()
{
    return QStringLiteral(VELMORA_BINARY);
}

ProgramRun runProgram(const QStringList &arguments, const QString &workingDirectory, int timeoutMs,
                      const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProgram(programPath());
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    ProgramRun run;
    if (!process.waitForStarted(10000))
        return run;
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    } else {
        run.crashed = process.exitStatus() == QProcess::CrashExit;
        run.exitCode = process.exitCode();
    }
    run.standardError = process.readAllStandardError();
    return run;
}

QStringList entriesOf(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name);
}

} // namespace TestSupport
