/*
 * Helpers for tests that start the real program as a child process, find its window with xdotool,
 * run the application's event loop and timers, and change mounts and the working directory for a
 * scope. StartedProgram starts its QProcess at construction and finish() awaits it, so several
 * programs can run at once; runProgram does both in one step. singleShotsStartedBy compares the
 * dispatcher's single-shot timers before and after an action. ScopedMount and CurrentDirectory
 * undo their change in their destructors.
 */
#include "testsupport.h"

#include "launcher/demoprogress.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace TestSupport {

namespace {

QObjectList singleShotTimers()
{
    QObjectList timers;
    const QObjectList children = QAbstractEventDispatcher::instance()->children();
    for (QObject *child : children) {
        // Matched by class name through inherits, as QSingleShotTimer is a private Qt class.
        if (child->inherits("QSingleShotTimer"))
            timers.append(child);
    }
    return timers;
}

} // namespace

QString programPath()
{
    return QStringLiteral(VELMORA_BINARY);
}

ProgramRun runProgram(const QStringList &arguments, const QString &workingDirectory, int timeoutMs,
    const QProcessEnvironment &environment)
{
    // The temporary's destructor then kills a program that is still running.
    return StartedProgram(arguments, workingDirectory, environment).finish(timeoutMs);
}

StartedProgram::StartedProgram(
    const QStringList &arguments, const QString &workingDirectory, const QProcessEnvironment &environment)
    : process(std::make_unique<QProcess>())
{
    process->setProgram(programPath());
    process->setArguments(arguments);
    process->setWorkingDirectory(workingDirectory);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start();
}

StartedProgram::~StartedProgram()
{
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(5000);
    }
}

ProgramRun StartedProgram::finish(int timeoutMs)
{
    ProgramRun run;
    // A program still starting gets 10 s; if it does not start, the run keeps its defaults: not
    // finished, exit code -1, no standard error.
    if (process->state() == QProcess::Starting && !process->waitForStarted(10000))
        return run;
    if (process->state() == QProcess::NotRunning && process->error() == QProcess::FailedToStart)
        return run;
    // A program that has already ended counts as finished without waiting.
    run.finished = process->state() == QProcess::NotRunning || process->waitForFinished(timeoutMs);
    if (!run.finished) {
        process->kill();
        process->waitForFinished(5000);
    } else {
        run.crashed = process->exitStatus() == QProcess::CrashExit;
        run.exitCode = process->exitCode();
    }
    // Read in both cases, so a killed program's output still shows.
    run.standardError = process->readAllStandardError();
    return run;
}

QStringList entriesOf(const QString &directory)
{
    return QDir(directory).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // A missing xdotool gives an empty string, as a search that found nothing does.
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString shownWindowOf(qint64 pid)
{
    return xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                       QString::number(pid) })
        .section(QLatin1Char('\n'), 0, 0);
}

void holdDemoProgress(QWidget *window)
{
    const auto timers = window->findChildren<QTimer *>();
    for (QTimer *timer : timers) {
        // Only timers marked with DemoProgress::timerProperty are stopped; the window's other
        // timers keep running.
        if (timer->property(DemoProgress::timerProperty).toBool())
            timer->stop();
    }
}

QString waitForShownWindow(const QProcess &program, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    QString windowId;
    // Ends early when the program stops running; each pass waits 50 ms, processing events, before
    // asking xdotool again.
    while (windowId.isEmpty() && program.state() == QProcess::Running && !waited.hasExpired(timeoutMs)) {
        QTest::qWait(50);
        windowId = shownWindowOf(program.processId());
    }
    return windowId;
}

void clickCloseButton(const QString &windowId)
{
    xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), windowId, QStringLiteral("911"),
        QStringLiteral("153"), QStringLiteral("click"), QStringLiteral("1") });
}

int execUntilExit(int deadlineMs)
{
    QTimer deadline;
    deadline.setSingleShot(true);
    // Exit code -1 tells a passed deadline from a real exit.
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    deadline.start(deadlineMs);
    return QCoreApplication::exec();
}

QList<SingleShot> singleShotsStartedBy(const std::function<void()> &action, bool cancel)
{
    const QObjectList before = singleShotTimers();
    action();
    QList<SingleShot> started;
    const QObjectList after = singleShotTimers();
    for (QObject *timer : after) {
        // Timers that existed before the action are skipped, so only those it started are
        // reported.
        if (before.contains(timer))
            continue;
        const auto infos = QAbstractEventDispatcher::instance()->registeredTimers(timer);
        for (const auto &info : infos)
            started.append(SingleShot(info.interval, info.timerType));
        // Deleting the timer unregisters it, so it never fires.
        if (cancel)
            delete timer;
    }
    return started;
}

QStringList reviewFrameNames()
{
    QStringList names;
    // frame-000.png to frame-023.png, three digits padded with zeros.
    for (int i = 0; i < 24; ++i)
        names.append(QStringLiteral("frame-%1.png").arg(i, 3, 10, QLatin1Char('0')));
    return names;
}

QStringList completeReviewOutput()
{
    QStringList names = reviewFrameNames();
    names << QStringLiteral("runtime.json") << QStringLiteral("snapshot.png")
          << QStringLiteral("window-icon.png");
    names.sort();
    return names;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // WriteOnly empties an existing file; a short write gives false.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

ScopedMount::ScopedMount(const QStringList &options, const QString &target)
    : target(target)
{
    // mounted is true only when mount exits with 0.
    mounted = QProcess::execute(QStringLiteral("mount"), options + QStringList { target }) == 0;
}

ScopedMount::~ScopedMount()
{
    // A file still open somewhere keeps a plain unmount from working; detach it then.
    if (mounted && QProcess::execute(QStringLiteral("umount"), { target }) != 0)
        QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), target });
}

CurrentDirectory::CurrentDirectory(const QString &path)
    : saved(QDir::currentPath())
{
    // The previous directory is restored in the destructor even when this change failed.
    changed = QDir::setCurrent(path);
}

CurrentDirectory::~CurrentDirectory()
{
    QDir::setCurrent(saved);
}

} // namespace TestSupport
