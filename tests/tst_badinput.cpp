// The real program given arguments that only resemble its options, or review output places that
// are odd or unusable: its exit code and every entry of its temporary tree afterwards. The runs
// take seconds each and are independent, so initTestCase runs them side by side.

#include "testsupport.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const char outputVariable[] = "ORRERY_REVIEW_OUTPUT";
// A run that must schedule nothing is stopped this long after its window shows: "--verify"
// would have ended 1 s after the window showed, "--snapshot" after 0.45 s.
const int idleMs = 2000;
// Programs running at once; tests/CMakeLists.txt reserves as many processors for this test.
const int maxRunning = 4;
// Generous: the programs may be sanitized and run beside other tests.
const int allRunsMs = 240000;
// Exit code that stands for "still running when stopped".
const int keepsRunning = -1;
const QByteArray targetContent = QByteArrayLiteral("not a directory\n");

enum class Setup {
    None,
    ReadOnlyWork, // the current directory is a read-only mount
    ReadOnlyOut, // "ro" is a read-only mount
    FileOut, // "target" is a file
    ReportIsDirectory, // "out/runtime.json" is a directory
};

struct Case
{
    QString name;
    QStringList arguments;
    bool rawBytes = false; // the one argument is a printf format that the shell turns into bytes
    bool setOutput = false;
    QString output; // "%1" stands for the tree's root
    Setup setup = Setup::None;
    int exitCode = keepsRunning;
    QStringList tree; // every entry under the root afterwards; directories end in "/"
};

// The directories leading to `directory` ("a/b/" gives "a/", "a/b/").
QStringList directoriesTo(const QString &directory)
{
    QStringList entries;
    for (int slash = directory.indexOf(QLatin1Char('/')); slash >= 0;
         slash = directory.indexOf(QLatin1Char('/'), slash + 1))
        entries << directory.left(slash + 1);
    return entries;
}

// A review's files in `directory`; without the report when `withReport` is false.
QStringList reviewFiles(const QString &directory, bool withReport = true)
{
    QStringList entries = directoriesTo(directory);
    for (int frame = 0; frame < 24; ++frame)
        entries << directory + QStringLiteral("frame-%1.png").arg(frame, 3, 10, QLatin1Char('0'));
    entries << directory + QStringLiteral("snapshot.png") << directory + QStringLiteral("window-icon.png");
    if (withReport)
        entries << directory + QStringLiteral("runtime.json");
    return entries;
}

std::vector<Case> cases()
{
    const QString work = QStringLiteral("work/");
    const QString review = QStringLiteral("--orrery-review");
    std::vector<Case> all;
    const auto idle = [&all, &work](const QString &name, const QString &argument, bool rawBytes = false) {
        Case c;
        c.name = name;
        c.arguments = QStringList { argument };
        c.rawBytes = rawBytes;
        c.tree = QStringList { work };
        all.push_back(c);
    };
    const auto run
        = [&all, &work](const QString &name, const QStringList &arguments, Setup setup, int exitCode,
              const QStringList &tree, bool setOutput = false, const QString &output = QString()) {
              Case c;
              c.name = name;
              c.arguments = arguments;
              c.setOutput = setOutput;
              c.output = output;
              c.setup = setup;
              c.exitCode = exitCode;
              c.tree = QStringList { work } + tree;
              all.push_back(c);
          };
    run(QStringLiteral("output unset"), { review }, Setup::None, 0,
        reviewFiles(QStringLiteral("work/orrery-review/")));
    run(QStringLiteral("output empty"), { review }, Setup::None, 0,
        reviewFiles(QStringLiteral("work/orrery-review/")), true, QString());
    run(QStringLiteral("output relative, missing"), { review }, Setup::None, 0,
        reviewFiles(QStringLiteral("work/out/rel/")), true, QStringLiteral("out/rel"));
    run(QStringLiteral("output nested, missing"), { review }, Setup::None, 0,
        reviewFiles(QStringLiteral("a/b/c/")), true, QStringLiteral("%1/a/b/c"));
    run(QStringLiteral("output with spaces and letters beyond ASCII"), { review }, Setup::None, 0,
        reviewFiles(QStringLiteral("dir with spaces/Thư mục Đà Lạt/")), true,
        QStringLiteral("%1/dir with spaces/Thư mục Đà Lạt"));
    run(QStringLiteral("output is a file"), { review }, Setup::FileOut, 3, { QStringLiteral("target") }, true,
        QStringLiteral("%1/target"));
    run(QStringLiteral("output read-only"), { review }, Setup::ReadOnlyOut, 3, { QStringLiteral("ro/") },
        true, QStringLiteral("%1/ro"));
    run(QStringLiteral("report name taken by a directory"), { review }, Setup::ReportIsDirectory, 4,
        reviewFiles(QStringLiteral("out/"), false) << QStringLiteral("out/runtime.json/"), true,
        QStringLiteral("%1/out"));
    run(QStringLiteral("review, read-only current directory"), { review }, Setup::ReadOnlyWork, 3, {});
    run(QStringLiteral("snapshot, read-only current directory"), { QStringLiteral("--snapshot") },
        Setup::ReadOnlyWork, 1, {});
    // The report cannot be written, which leaves the verdict, and so the exit code, as it is.
    run(QStringLiteral("verify, read-only current directory"), { QStringLiteral("--verify") },
        Setup::ReadOnlyWork, 0, {});
    // Look-alike arguments that text can carry are tested in process; these need raw bytes in argv.
    idle(QStringLiteral("bytes that are no UTF-8"), QStringLiteral("\\377\\376"), true);
    idle(QStringLiteral("option and a stray byte"), QStringLiteral("--verify\\377"), true);
    idle(QStringLiteral("review and a stray byte"), QStringLiteral("--orrery-review\\377"), true);
    return all;
}

// Every entry under `root`, relative to it, sorted; directories end in "/".
QStringList treeOf(const QString &root)
{
    QStringList entries;
    const QDir base(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relative = base.relativeFilePath(it.filePath());
        entries << (it.fileInfo().isDir() && !it.fileInfo().isSymLink() ? relative + QLatin1Char('/')
                                                                        : relative);
    }
    entries.sort();
    return entries;
}

// One run of the program in a temporary tree of its own, with its outcome.
struct Launch
{
    Case c;
    QTemporaryDir root;
    std::unique_ptr<TestSupport::ScopedMount> mount;
    std::unique_ptr<QProcess> process;
    QString problem; // why the run could not be set up or started
    QElapsedTimer shown; // valid once the window of a run that must stay idle is on screen
    bool done = false;
    bool finished = false;
    bool crashed = false;
    int exitCode = keepsRunning;
    QByteArray standardError;

    QString path(const QString &relative) const { return root.filePath(relative); }

    void prepare()
    {
        const QDir base(root.path());
        if (!root.isValid() || !base.mkpath(QStringLiteral("work"))) {
            problem = QStringLiteral("no temporary tree");
            return;
        }
        QString mountPoint;
        switch (c.setup) {
        case Setup::None:
            break;
        case Setup::ReadOnlyWork:
            mountPoint = path(QStringLiteral("work"));
            break;
        case Setup::ReadOnlyOut:
            base.mkpath(QStringLiteral("ro"));
            mountPoint = path(QStringLiteral("ro"));
            break;
        case Setup::FileOut:
            if (!TestSupport::writeFile(path(QStringLiteral("target")), targetContent))
                problem = QStringLiteral("cannot write the file");
            break;
        case Setup::ReportIsDirectory:
            if (!base.mkpath(QStringLiteral("out/runtime.json")))
                problem = QStringLiteral("cannot make the directory");
            break;
        }
        if (!mountPoint.isEmpty()) {
            mount = std::make_unique<TestSupport::ScopedMount>(
                QStringList { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                    QStringLiteral("ro,size=1m"), QStringLiteral("tmpfs") },
                mountPoint);
            if (!mount->mounted)
                problem = QStringLiteral("cannot mount a read-only tmpfs here");
        }
    }

    void start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QString::fromLatin1(outputVariable));
        if (c.setOutput)
            environment.insert(QString::fromLatin1(outputVariable),
                c.output.contains(QStringLiteral("%1")) ? c.output.arg(root.path()) : c.output);
        process = std::make_unique<QProcess>();
        process->setWorkingDirectory(path(QStringLiteral("work")));
        process->setProcessEnvironment(environment);
        if (c.rawBytes) {
            // QProcess hands over text only; printf in the shell makes the bytes, and exec keeps
            // the process id, so the window still belongs to the process started here.
            process->start(QStringLiteral("/bin/sh"),
                { QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf -- \"$1\")\""),
                    TestSupport::programPath(), c.arguments.constFirst() });
        } else {
            process->start(TestSupport::programPath(), c.arguments);
        }
        if (!process->waitForStarted(10000)) {
            problem = QStringLiteral("the program did not start");
            done = true;
        }
    }

    // Called now and then while runs are going on.
    void poll(bool canSeeWindows)
    {
        if (done)
            return;
        if (process->state() == QProcess::NotRunning) {
            finish();
            return;
        }
        if (c.exitCode != keepsRunning || !canSeeWindows)
            return;
        if (!shown.isValid()) {
            if (!TestSupport::shownWindowOf(process->processId()).isEmpty())
                shown.start();
        } else if (shown.elapsed() >= idleMs) {
            stop();
        }
    }

    void finish()
    {
        process->waitForFinished(5000);
        done = finished = true;
        crashed = process->exitStatus() == QProcess::CrashExit;
        exitCode = process->exitCode();
        standardError = process->readAllStandardError();
    }

    void stop()
    {
        process->kill();
        process->waitForFinished(5000);
        done = true;
        standardError = process->readAllStandardError();
    }
};

} // namespace

class BadInputTest : public QObject
{
    Q_OBJECT

    std::vector<std::unique_ptr<Launch>> launches;
    bool canSeeWindows = false;

private Q_SLOTS:
    void initTestCase()
    {
        canSeeWindows = !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
        for (const Case &c : cases()) {
            auto launch = std::make_unique<Launch>();
            launch->c = c;
            launch->prepare();
            launch->done = !launch->problem.isEmpty();
            launches.push_back(std::move(launch));
        }

        // A few at a time, so that tests running beside this one still get their share.
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            int running = 0;
            bool waiting = false;
            for (const auto &launch : launches) {
                if (launch->done)
                    continue;
                if (launch->process) {
                    launch->poll(canSeeWindows);
                    running += launch->done ? 0 : 1;
                } else if (running < maxRunning) {
                    launch->start();
                    running += launch->done ? 0 : 1;
                } else {
                    waiting = true;
                }
            }
            if ((running == 0 && !waiting) || clock.elapsed() > allRunsMs)
                break;
            QTest::qWait(100);
        }
        for (const auto &launch : launches) {
            if (launch->process && !launch->done)
                launch->stop();
            else if (!launch->done)
                launch->problem = QStringLiteral("not started before the deadline");
        }
    }

    void cleanupTestCase() { launches.clear(); }

    void run_data()
    {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < launches.size(); ++i)
            QTest::newRow(qPrintable(launches[i]->c.name)) << int(i);
    }

    void run()
    {
        QFETCH(int, index);
        const Launch &launch = *launches[size_t(index)];
        const Case &c = launch.c;
        if (launch.problem.startsWith(QStringLiteral("cannot mount")))
            QSKIP(qPrintable(launch.problem));
        QVERIFY2(launch.problem.isEmpty(), qPrintable(launch.problem));

        if (c.exitCode == keepsRunning) {
            if (!canSeeWindows)
                QSKIP("xdotool is not installed: cannot tell when the window shows");
            QVERIFY2(!launch.finished,
                qPrintable(QStringLiteral("ended with %1: %2")
                               .arg(launch.exitCode)
                               .arg(QString::fromLocal8Bit(launch.standardError))));
            QVERIFY2(launch.shown.isValid(), "the window never showed");
        } else {
            QVERIFY2(launch.finished, "still running at the deadline");
            QVERIFY2(!launch.crashed, launch.standardError.constData());
            if (launch.exitCode != c.exitCode)
                qWarning("%s", launch.standardError.constData());
            QCOMPARE(launch.exitCode, c.exitCode);
        }

        QStringList expected = c.tree;
        expected.removeDuplicates();
        expected.sort();
        QCOMPARE(treeOf(launch.root.path()), expected);
        if (c.setup == Setup::FileOut)
            QCOMPARE(TestSupport::contentOf(launch.path(QStringLiteral("target"))), targetContent);
    }
};

QTEST_GUILESS_MAIN(BadInputTest)
#include "tst_badinput.moc"
