#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;
class QWidget;

// Helpers shared by the test programs.
namespace TestSupport {

// The real program, as built next to the tests.
QString programPath();

struct ProgramRun
{
    bool finished = false; // false: still running at the deadline, then killed
    int exitCode = -1;
    bool crashed = false;
    QByteArray standardError;
};

// Starts the real program with `arguments` in `workingDirectory` and waits up to `timeoutMs`.
// A program still running then is killed and reported as not finished.
ProgramRun runProgram(const QStringList &arguments, const QString &workingDirectory, int timeoutMs,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// The real program started at construction and awaited by finish(), so that several runs go
// side by side.
class StartedProgram
{
public:
    StartedProgram(const QStringList &arguments, const QString &workingDirectory,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    ~StartedProgram();
    StartedProgram(const StartedProgram &) = delete;
    StartedProgram &operator=(const StartedProgram &) = delete;

    // Waits up to `timeoutMs` more; a program still running then is killed and reported as not
    // finished.
    ProgramRun finish(int timeoutMs);

private:
    std::unique_ptr<QProcess> process;
};

// The names in `directory`, sorted, without "." and "..".
QStringList entriesOf(const QString &directory);

// Runs xdotool on the X display and gives back what it printed.
QString xdotool(const QStringList &arguments);
// The id of a shown window of the process `pid`; empty while it has none, and now and then when
// another program's window goes away while xdotool looks through the windows.
QString shownWindowOf(qint64 pid);
// Stops the simulated update of the launcher `window`, so that its bars and status lines hold
// still.
void holdDemoProgress(QWidget *window);

// Waits up to `timeoutMs` for a shown window of `program`, while it runs: the first id found, or
// empty. The id is kept once found: asking again may miss it.
QString waitForShownWindow(const QProcess &program, int timeoutMs);
// Clicks the launcher's close button "×" (24 pixels square at (899, 141) in the window); the
// point is relative to the window, wherever it has been moved.
void clickCloseButton(const QString &windowId);

// Runs the application's event loop until something calls QCoreApplication::exit, as the
// self-checks do, and gives back its exit code; -1 when nothing has by `deadlineMs`. (A plain
// QEventLoop would do only once: after QCoreApplication::exit every later one returns at once,
// until QCoreApplication::exec runs again.)
int execUntilExit(int deadlineMs);

// A delayed single shot as the event dispatcher runs it: its interval in milliseconds and its type.
using SingleShot = QPair<int, Qt::TimerType>;

// The single shots of more than 0 ms (QTimer::singleShot) that `action` starts. Qt 5 runs each one
// as a QSingleShotTimer child of the event dispatcher, which knows its interval whatever the
// machine's speed. With `cancel` they are deleted and never fire.
QList<SingleShot> singleShotsStartedBy(const std::function<void()> &action, bool cancel = false);

// The names a complete review writes into its output directory, sorted as entriesOf() lists them.
QStringList reviewFrameNames();
QStringList completeReviewOutput();

// The whole content of a file; empty when it cannot be read.
QByteArray contentOf(const QString &path);
bool writeFile(const QString &path, const QByteArray &content);

// A file system mounted on `target` for the life of the object (we run as root, so only a
// mount makes a directory truly read-only or small). `mounted` tells whether it worked.
class ScopedMount
{
public:
    ScopedMount(const QStringList &options, const QString &target);
    ~ScopedMount();
    ScopedMount(const ScopedMount &) = delete;
    ScopedMount &operator=(const ScopedMount &) = delete;

    bool mounted = false;

private:
    QString target;
};

// Makes `path` the process's current directory for the life of the object.
class CurrentDirectory
{
public:
    explicit CurrentDirectory(const QString &path);
    ~CurrentDirectory();
    CurrentDirectory(const CurrentDirectory &) = delete;
    CurrentDirectory &operator=(const CurrentDirectory &) = delete;

    bool changed = false;

private:
    QString saved;
};

} // namespace TestSupport
