#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Helpers shared by the test programs.
namespace TestSupport {

// The real program, as built next to the tests.
QString programPath();

struct ProgramRun {
    bool finished = false; // false: still running at the deadline, then killed
    int exitCode = -1;
    bool crashed = false;
    QByteArray standardError;
};

// Starts the real program with `arguments` in `workingDirectory` and waits up to `timeoutMs`.
// A program still running then is killed and reported as not finished.
ProgramRun runProgram(const QStringList &arguments, const QString &workingDirectory, int timeoutMs,
                      const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// The names in `directory`, sorted, without "." and "..".
QStringList entriesOf(const QString &directory);

} // namespace TestSupport
