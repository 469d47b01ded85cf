#include "testsupport.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <algorithm>
#include <dirent.h>
#include <ftw.h>
#include <grp.h>
#include <map>
#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

using TestSupport::entriesOf;

namespace {

const char *const outputVariable = "ORRERY_REVIEW_OUTPUT";

QProcessEnvironment environment(const QString *outputDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QString::fromLatin1(outputVariable));
    if (outputDir)
        env.insert(QString::fromLatin1(outputVariable), *outputDir);
    return env;
}

const uid_t nobody = 65534;

// What the run's tree holds besides its working directory.
enum class Setting {
    Plain,
    // The working directory is nobody's, below "x", which only root may search.
    BelowUnsearchable,
    // "orrery-review" in the working directory is root's own link to "target".
    OwnLinkAtDefault,
};

struct OutputDirectoryCase
{
    const char *row;
    QByteArray workDir; // relative to the run's root, as the file system spells it
    Setting setting;
    bool set;
    QByteArray value; // "{root}" at its start stands for the run's root
    bool asNobody;
    QByteArray expectedDir; // where the files must be, relative to the run's root
};

// Names given as bytes: a name that is not UTF-8 must stay the directory's own.
const std::vector<OutputDirectoryCase> &outputDirectoryCases()
{
    static const std::vector<OutputDirectoryCase> rows {
        { "unset", "work", Setting::Plain, false, {}, false, "work/orrery-review" },
        { "empty", "work", Setting::Plain, true, "", false, "work/orrery-review" },
        // "%1" in the name stays as it is: the frame numbers are not substituted into it.
        { "relative", "work", Setting::Plain, true, "rel/out%1dir", false, "work/rel/out%1dir" },
        { "absolute", "work", Setting::Plain, true, "{root}/elsewhere/out", false, "elsewhere/out" },
        { "working directory not UTF-8, unset", "caf\xe9", Setting::Plain, false, {}, false,
            "caf\xe9/orrery-review" },
        { "working directory not UTF-8, relative", "caf\xe9", Setting::Plain, true, "out", false,
            "caf\xe9/out" },
        { "name not UTF-8", "work", Setting::Plain, true, "r\xe9sultats", false, "work/r\xe9sultats" },
        { "absolute name not UTF-8", "work", Setting::Plain, true, "{root}/d\xe9j\xe0/out", false,
            "d\xe9j\xe0/out" },
        { "below a directory one cannot search, unset", "x/work", Setting::BelowUnsearchable, false, {}, true,
            "x/work/orrery-review" },
        { "below a directory one cannot search, relative", "x/work", Setting::BelowUnsearchable, true, "a/b",
            true, "x/work/a/b" },
        { "one's own link at the default name", "work", Setting::OwnLinkAtDefault, false, {}, false,
            "target" },
    };
    return rows;
}

// Every path below `root`, relative to it and sorted, as the file system spells it. Links are
// listed, not followed.
QList<QByteArray> treeOf(const QByteArray &root, const QByteArray &below = QByteArray())
{
    QList<QByteArray> paths;
    DIR *directory = ::opendir((below.isEmpty() ? root : root + '/' + below).constData());
    if (!directory)
        return paths;
    while (const dirent *entry = ::readdir(directory)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = below.isEmpty() ? name : below + '/' + name;
        paths.append(path);
        struct stat status;
        if (::lstat((root + '/' + path).constData(), &status) == 0 && S_ISDIR(status.st_mode))
            paths += treeOf(root, path);
    }
    ::closedir(directory);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Lays out the case's tree below `root`, as root.
bool prepare(const QByteArray &root, const OutputDirectoryCase &c)
{
    const QByteArray work = root + '/' + c.workDir;
    switch (c.setting) {
    case Setting::Plain:
        return ::mkdir(work.constData(), 0755) == 0;
    case Setting::BelowUnsearchable:
        return ::mkdir((root + "/x").constData(), 0700) == 0 && ::mkdir(work.constData(), 0755) == 0
            && ::chown(work.constData(), nobody, nobody) == 0;
    case Setting::OwnLinkAtDefault:
        return ::mkdir(work.constData(), 0755) == 0 && ::mkdir((root + "/target").constData(), 0755) == 0
            && ::symlink((root + "/target").constData(), (work + "/orrery-review").constData()) == 0;
    }
    return false;
}

// The review run with its working directory and output variable handed over as bytes (QProcess
// takes both as text, and would spell a name that is not UTF-8 anew), in a UTF-8 locale, as root
// or as nobody. Started at construction and awaited by finish(), so that the runs go side by side.
class ReviewWithBytes
{
public:
    ReviewWithBytes(const QByteArray &workDir, const QByteArray *output, bool asNobody)
    {
        QList<QByteArray> environment;
        for (char **entry = environ; *entry; ++entry) {
            const QByteArray variable(*entry);
            if (!variable.startsWith("ORRERY_REVIEW_OUTPUT=") && !variable.startsWith("LC_ALL=")
                && !(asNobody && variable.startsWith("QT_QPA_PLATFORM=")))
                environment.append(variable);
        }
        environment.append("LC_ALL=C.UTF-8");
        if (output)
            environment.append("ORRERY_REVIEW_OUTPUT=" + *output);
        // Another user may not read the X display's authority: they draw off screen.
        if (asNobody)
            environment.append("QT_QPA_PLATFORM=offscreen");
        std::vector<char *> environmentPointers;
        for (QByteArray &variable : environment)
            environmentPointers.push_back(variable.data());
        environmentPointers.push_back(nullptr);
        QByteArray program = QFile::encodeName(TestSupport::programPath());
        QByteArray option("--orrery-review");
        char *arguments[] = { program.data(), option.data(), nullptr };
        if (!errors.open())
            return;
        const int errorsHandle = errors.handle();

        pid = ::fork();
        if (pid != 0)
            return;
        // Only calls that are safe between fork and exec; the working directory is entered as
        // root, as sudo or a service manager would enter it.
        if (::dup2(errorsHandle, STDERR_FILENO) < 0 || ::chdir(workDir.constData()) != 0)
            ::_exit(127);
        if (asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(127);
        ::execve(arguments[0], arguments, environmentPointers.data());
        ::_exit(127);
    }
    ~ReviewWithBytes()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    ReviewWithBytes(const ReviewWithBytes &) = delete;
    ReviewWithBytes &operator=(const ReviewWithBytes &) = delete;

    // Waits up to `timeoutMs`; a program still running then is killed and reported as not finished.
    TestSupport::ProgramRun finish(int timeoutMs)
    {
        TestSupport::ProgramRun run;
        if (pid <= 0)
            return run;
        QElapsedTimer clock;
        clock.start();
        int status = 0;
        pid_t ended = 0;
        while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && !clock.hasExpired(timeoutMs))
            QTest::qSleep(20);
        if (ended == pid) {
            run.finished = true;
            run.crashed = WIFSIGNALED(status);
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid = -1;
        }
        errors.seek(0);
        run.standardError = errors.readAll();
        return run;
    }

private:
    QTemporaryFile errors;
    pid_t pid = -1;
};

// Removes everything below `root`, by the names' own bytes: QTemporaryDir cannot remove a name
// that is not UTF-8.
void emptyTree(const QByteArray &root)
{
    ::nftw(
        root.constData(),
        [](const char *path, const struct stat *, int, FTW *position) {
            if (position->level > 0)
                ::remove(path);
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

// One case's tree, laid out before its run.
struct OutputDirectoryRun
{
    ~OutputDirectoryRun()
    {
        review.reset();
        emptyTree(rootPath);
    }

    QTemporaryDir root;
    QByteArray rootPath;
    QList<QByteArray> before; // the tree as laid out
    QString problem; // why the run could not be set up
    std::unique_ptr<ReviewWithBytes> review;
};

// A review started at once in its own temporary directory and awaited by the test that checks it,
// so that the runs, each mostly waiting for its frames, go side by side.
struct Review
{
    QTemporaryDir work;
    std::unique_ptr<TestSupport::StartedProgram> program;

    void start(const QProcessEnvironment &env)
    {
        program = std::make_unique<TestSupport::StartedProgram>(
            QStringList { QStringLiteral("--orrery-review") }, work.path(), env);
    }
    TestSupport::ProgramRun finish() { return program->finish(60000); }
};

} // namespace

class TestReview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void completeRun();
    void outputDirectory_data();
    void outputDirectory();
    void directoryCannotBeCreated();
    void reportCannotBeOpened();

private:
    Review complete;
    std::map<QString, OutputDirectoryRun> directories; // by the row of outputDirectory
    Review blocked;
    Review reportIsDirectory;
};

void TestReview::initTestCase()
{
    QVERIFY(complete.work.isValid());
    const QString out = complete.work.filePath(QStringLiteral("out"));
    complete.start(environment(&out));

    const bool nobodyCanRun
        = QProcess::execute(QStringLiteral("setpriv"),
              { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                  QStringLiteral("--clear-groups"), QStringLiteral("--"), QStringLiteral("test"),
                  QStringLiteral("-x"), TestSupport::programPath() })
        == 0;
    for (const OutputDirectoryCase &c : outputDirectoryCases()) {
        OutputDirectoryRun &run = directories[QString::fromLatin1(c.row)];
        run.rootPath = QFile::encodeName(run.root.path());
        if (c.asNobody && ::geteuid() != 0) {
            run.problem
                = QStringLiteral("skip: needs root: hands the tree to nobody and runs the program as nobody");
            continue;
        }
        if (!run.root.isValid() || !prepare(run.rootPath, c)) {
            run.problem = QStringLiteral("cannot lay out the tree");
            continue;
        }
        if (c.asNobody && !nobodyCanRun) {
            run.problem = QStringLiteral("skip: the program cannot be run as nobody here");
            continue;
        }
        run.before = treeOf(run.rootPath);
        QByteArray value = c.value;
        if (value.startsWith("{root}"))
            value.replace(0, int(qstrlen("{root}")), run.rootPath);
        run.review = std::make_unique<ReviewWithBytes>(
            run.rootPath + '/' + c.workDir, c.set ? &value : nullptr, c.asNobody);
    }

    QVERIFY(blocked.work.isValid());
    QVERIFY(TestSupport::writeFile(blocked.work.filePath(QStringLiteral("blocker")), QByteArray()));
    const QString underBlocker = blocked.work.filePath(QStringLiteral("blocker/out"));
    blocked.start(environment(&underBlocker));

    QVERIFY(reportIsDirectory.work.isValid());
    const QString reportOut = reportIsDirectory.work.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(reportOut + QStringLiteral("/runtime.json")));
    reportIsDirectory.start(environment(&reportOut));
}

void TestReview::completeRun()
{
    const QTemporaryDir &work = complete.work;
    const QString out = work.filePath(QStringLiteral("out"));
    const TestSupport::ProgramRun run = complete.finish();
    QVERIFY2(run.finished && !run.crashed, run.standardError.constData());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(entriesOf(work.path()), QStringList { QStringLiteral("out") });
    QCOMPARE(entriesOf(out), TestSupport::completeReviewOutput());

    // The snapshot is the first frame; every frame is a picture of the whole window.
    const QImage snapshot(out + QStringLiteral("/snapshot.png"));
    QVERIFY(!snapshot.isNull());
    QCOMPARE(snapshot, QImage(out + QStringLiteral("/frame-000.png")));
    for (const QString &name : TestSupport::reviewFrameNames())
        QCOMPARE(QImage(out + QLatin1Char('/') + name).size(), snapshot.size());
    QCOMPARE(QImage(out + QStringLiteral("/window-icon.png")).size(), QSize(64, 64));

    QFile file(out + QStringLiteral("/runtime.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(raw, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(document.isObject());
    // The indented form byte for byte: sorted keys, four blanks a level, UTF-8 unescaped.
    QCOMPARE(raw, document.toJson(QJsonDocument::Indented));
    QStringList keys;
    const QStringList lines = QString::fromUtf8(raw).split(QLatin1Char('\n'));
    const QRegularExpression memberLine(QStringLiteral("^    \"([a-z_]+)\": "));
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = memberLine.match(line);
        if (match.hasMatch())
            keys.append(match.captured(1));
    }
    QCOMPARE(keys,
        (QStringList { QStringLiteral("background_animated"), QStringLiteral("background_unique_frames"),
            QStringLiteral("font_families"), QStringLiteral("font_missing"), QStringLiteral("font_ok"),
            QStringLiteral("frames"), QStringLiteral("news_ok"), QStringLiteral("news_snippet"),
            QStringLiteral("visible_texts"), QStringLiteral("window_icon") }));
    QVERIFY(raw.contains("    \"frames\": 24,\n"));
    QVERIFY(raw.contains(QStringLiteral("\"Bắt Đầu\"").toUtf8()));

    const QJsonObject report = document.object();
    QCOMPARE(report.size(), 10);
    QCOMPARE(report.value(QStringLiteral("frames")), QJsonValue(24));
    QCOMPARE(report.value(QStringLiteral("background_animated")), QJsonValue(true));
    const int unique = report.value(QStringLiteral("background_unique_frames")).toInt();
    QVERIFY2(unique > 1 && unique <= 24, qPrintable(QString::number(unique)));
    QCOMPARE(report.value(QStringLiteral("font_ok")), QJsonValue(true));
    QCOMPARE(report.value(QStringLiteral("font_missing")), QJsonValue(QJsonArray()));
    QVERIFY(!report.value(QStringLiteral("font_families")).toArray().isEmpty());
    QCOMPARE(report.value(QStringLiteral("news_ok")), QJsonValue(true));
    QVERIFY(report.value(QStringLiteral("news_snippet")).toString().size() >= 15);
    QCOMPARE(report.value(QStringLiteral("window_icon")), QJsonValue(true));
    const QJsonArray texts = report.value(QStringLiteral("visible_texts")).toArray();
    for (const QString &text : { QStringLiteral("Bắt Đầu"), QStringLiteral("CỬA SỔ GAME LỚN"),
             QStringLiteral("CỬA SỔ GAME NHỎ"), QStringLiteral("Auto Train") })
        QVERIFY2(texts.contains(QJsonValue(text)), qPrintable(text));
}

void TestReview::outputDirectory_data()
{
    QTest::addColumn<QByteArray>("expectedDir");
    for (const OutputDirectoryCase &c : outputDirectoryCases())
        QTest::newRow(c.row) << c.expectedDir;
}

void TestReview::outputDirectory()
{
    QFETCH(QByteArray, expectedDir);

    OutputDirectoryRun &directory = directories.at(QString::fromLatin1(QTest::currentDataTag()));
    if (directory.problem.startsWith(QStringLiteral("skip: ")))
        QSKIP(qPrintable(directory.problem));
    QVERIFY2(directory.problem.isEmpty(), qPrintable(directory.problem));
    const TestSupport::ProgramRun run = directory.review->finish(60000);
    QVERIFY2(run.finished && !run.crashed, run.standardError.constData());
    QCOMPARE(run.exitCode, 0);

    // The tree as laid out, the directory with every parent it lacked, its files and nothing else.
    QList<QByteArray> expected = directory.before;
    for (int slash = expectedDir.indexOf('/'); slash >= 0; slash = expectedDir.indexOf('/', slash + 1))
        expected.append(expectedDir.left(slash));
    expected.append(expectedDir);
    for (const QString &name : TestSupport::completeReviewOutput())
        expected.append(expectedDir + '/' + QFile::encodeName(name));
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    QCOMPARE(treeOf(directory.rootPath), expected);
}

void TestReview::directoryCannotBeCreated()
{
    const QTemporaryDir &work = blocked.work;
    const QFile blocker(work.filePath(QStringLiteral("blocker")));
    const TestSupport::ProgramRun run = blocked.finish();
    QVERIFY2(run.finished && !run.crashed, run.standardError.constData());
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(entriesOf(work.path()), QStringList { QStringLiteral("blocker") });
    QCOMPARE(QFileInfo(blocker.fileName()).size(), 0);
}

void TestReview::reportCannotBeOpened()
{
    const QString out = reportIsDirectory.work.filePath(QStringLiteral("out"));
    const TestSupport::ProgramRun run = reportIsDirectory.finish();
    QVERIFY2(run.finished && !run.crashed, run.standardError.constData());
    QCOMPARE(run.exitCode, 4);
    // Frames, snapshot and icon are written before the report; nothing is left beside them.
    QCOMPARE(entriesOf(out), TestSupport::completeReviewOutput());
    QVERIFY(QFileInfo(out + QStringLiteral("/runtime.json")).isDir());
    QVERIFY(entriesOf(out + QStringLiteral("/runtime.json")).isEmpty());
}

QTEST_GUILESS_MAIN(TestReview)
#include "tst_review.moc"
