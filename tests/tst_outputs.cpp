// Files that the self-checks write under fixed names: the writer with a table of what may already
// lie at a name, the in-memory encoder, the review in process on small windows whose pictures or
// report cannot be saved, and the real program's two writing modes in directories that others
// prepared. The real programs start together in initTestCase and run while the in-process tests do.

#include "review/orrerypreviewreview.h"
#include "review/outputfile.h"
#include "review/pngencoding.h"
#include "testsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::contentOf;
using TestSupport::entriesOf;
using TestSupport::writeFile;

namespace {

// Generous: the programs may be sanitized and run beside other tests.
const int runTimeoutMs = 60000;
const uid_t nobody = 65534;
const QByteArray payload("the new content\n");
const QByteArray earlier("an earlier content, longer than the new one\n");

enum class AtName {
    Nothing,
    File,
    HardLinkedFile,
    LinkToFile,
    DanglingLink,
    LinkToDirectory,
    Directory,
    Fifo,
    FifoWithReader
};

// What lies at `path`, the name itself, not what a link there leads to.
QString kindOf(const QString &path)
{
    struct stat entry;
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0)
        return QStringLiteral("nothing");
    if (S_ISLNK(entry.st_mode))
        return QStringLiteral("link to ") + QFile::symLinkTarget(path);
    if (S_ISDIR(entry.st_mode))
        return QStringLiteral("directory");
    if (S_ISFIFO(entry.st_mode))
        return QStringLiteral("FIFO");
    return S_ISREG(entry.st_mode) ? QStringLiteral("file") : QStringLiteral("other");
}

// Every file of `directory` with its content.
QMap<QString, QByteArray> contentsOf(const QString &directory)
{
    QMap<QString, QByteArray> contents;
    const QStringList names = entriesOf(directory);
    for (const QString &name : names)
        contents.insert(name, contentOf(directory + QLatin1Char('/') + name));
    return contents;
}

bool giveToNobody(const QString &path)
{
    return ::lchown(QFile::encodeName(path).constData(), nobody, nobody) == 0;
}

// Others may enter and read, only root may add or remove entries.
bool openToOthers(const QString &directory)
{
    return ::chmod(QFile::encodeName(directory).constData(), 0755) == 0;
}

// The process's effective user and group are "nobody" for the life of the object: permission
// bits then count, as they do for anyone but root.
class AsNobody
{
public:
    AsNobody() { acting = ::setegid(nobody) == 0 && ::seteuid(nobody) == 0; }
    ~AsNobody()
    {
        static_cast<void>(::seteuid(0));
        static_cast<void>(::setegid(0));
    }
    AsNobody(const AsNobody &) = delete;
    AsNobody &operator=(const AsNobody &) = delete;

    bool acting = false;
};

const QByteArray passingReport("{\n"
                               "    \"animation_frames_differ\": true,\n"
                               "    \"controls_drag_icon_alpha\": true,\n"
                               "    \"passed\": true\n"
                               "}\n");

// One run of the real program in a temporary tree of its own.
struct Run
{
    QTemporaryDir root;
    QProcess process;
    QString problem; // why the run could not be set up or started

    QString path(const QString &relative) const { return root.filePath(relative); }

    void start(const QStringList &arguments, const QString &workDir, const QProcessEnvironment &environment,
        bool asNobody = false)
    {
        process.setWorkingDirectory(path(workDir));
        process.setProcessEnvironment(environment);
        if (asNobody) {
            process.start(QStringLiteral("setpriv"),
                QStringList { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                    QStringLiteral("--clear-groups"), QStringLiteral("--"), TestSupport::programPath() }
                    + arguments);
        } else {
            process.start(TestSupport::programPath(), arguments);
        }
        if (!process.waitForStarted(10000))
            problem = QStringLiteral("the program did not start");
    }

    // The exit code, or -1 when the run did not end normally in time.
    int finish()
    {
        // The in-process tests' event loops may already have seen the end of the run.
        const bool ended = process.state() == QProcess::NotRunning || process.waitForFinished(runTimeoutMs);
        if (!problem.isEmpty() || !ended) {
            process.kill();
            process.waitForFinished(5000);
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

QProcessEnvironment environmentWithOutput(const QString &outputDir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORRERY_REVIEW_OUTPUT"), outputDir);
    return environment;
}

} // namespace

Q_DECLARE_METATYPE(AtName)

class OutputsTest : public QObject
{
    Q_OBJECT

    Run verifyWithLinks;
    Run reviewWithLinks;
    Run reviewAsNobody;

private Q_SLOTS:
    void initTestCase();

    void writer_data();
    void writer();
    void writerOnFullDisk_data();
    void writerOnFullDisk();
    void encoder_data();
    void encoder();
    void reviewInProcess_data();
    void reviewInProcess();

    void verifyReplacesPlantedLinks();
    void reviewReplacesPlantedLinks();
    void reviewReplacesFilesOfReadOnlyDirectory();
};

void OutputsTest::initTestCase()
{
    // "--verify" in a directory where each of its names is a link somewhere else, one dangling.
    {
        Run &run = verifyWithLinks;
        const QString elsewhere = run.path(QStringLiteral("elsewhere/"));
        if (!QDir(run.root.path()).mkpath(QStringLiteral("work")) || !QDir().mkpath(elsewhere)
            || !writeFile(elsewhere + QStringLiteral("report.json"), earlier)
            || !writeFile(elsewhere + QStringLiteral("a.png"), earlier)
            || !QFile::link(
                elsewhere + QStringLiteral("report.json"), run.path(QStringLiteral("work/verification.json")))
            || !QFile::link(
                elsewhere + QStringLiteral("a.png"), run.path(QStringLiteral("work/verify-frame-a.png")))
            || !QFile::link(
                elsewhere + QStringLiteral("b.png"), run.path(QStringLiteral("work/verify-frame-b.png"))))
            run.problem = QStringLiteral("cannot plant the links");
        else
            run.start({ QStringLiteral("--verify") }, QStringLiteral("work"),
                QProcessEnvironment::systemEnvironment());
    }

    // The review into an output directory reached through a link, where the report and some
    // pictures are links to files elsewhere or to nothing.
    {
        Run &run = reviewWithLinks;
        const QString real = run.path(QStringLiteral("real-out/"));
        const QString elsewhere = run.path(QStringLiteral("elsewhere/"));
        bool planted = QDir().mkpath(real) && QDir().mkpath(elsewhere)
            && QDir(run.root.path()).mkpath(QStringLiteral("work"))
            && QFile::link(real, run.path(QStringLiteral("out")));
        for (const QString &name : { QStringLiteral("runtime.json"), QStringLiteral("frame-023.png"),
                 QStringLiteral("window-icon.png") })
            planted = planted && writeFile(elsewhere + name, earlier)
                && QFile::link(elsewhere + name, real + name);
        for (const QString &name : { QStringLiteral("frame-000.png"), QStringLiteral("snapshot.png") })
            planted = planted && QFile::link(elsewhere + name, real + name);
        if (!planted)
            run.problem = QStringLiteral("cannot plant the links");
        else
            run.start({ QStringLiteral("--orrery-review") }, QStringLiteral("work"),
                environmentWithOutput(run.path(QStringLiteral("out"))));
    }

    // The review as "nobody" into a directory that only root may add to, holding writable files
    // of an earlier run. No X display for that user: the program draws off screen.
    {
        Run &run = reviewAsNobody;
        const QString out = run.path(QStringLiteral("ro/"));
        bool prepared = QDir().mkpath(out) && QDir(run.root.path()).mkpath(QStringLiteral("work"))
            && openToOthers(run.root.path()) && openToOthers(out)
            && openToOthers(run.path(QStringLiteral("work")));
        for (const QString &name : TestSupport::completeReviewOutput())
            prepared = prepared && writeFile(out + name, earlier) && giveToNobody(out + name);
        if (!prepared) {
            run.problem = QStringLiteral("cannot prepare the directory");
        } else if (QProcess::execute(QStringLiteral("setpriv"),
                       { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                           QStringLiteral("--clear-groups"), QStringLiteral("--"), QStringLiteral("test"),
                           QStringLiteral("-x"), TestSupport::programPath() })
            != 0) {
            run.problem = QStringLiteral("skip: the program cannot be run as nobody here");
        } else {
            QProcessEnvironment environment = environmentWithOutput(out);
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            run.start({ QStringLiteral("--orrery-review") }, QStringLiteral("work"), environment, true);
        }
    }
}

void OutputsTest::writer_data()
{
    QTest::addColumn<AtName>("atName");
    QTest::addColumn<bool>("readOnlyDirectory");
    QTest::addColumn<bool>("written");

    QTest::newRow("free name") << AtName::Nothing << false << true;
    QTest::newRow("longer file") << AtName::File << false << true;
    QTest::newRow("hard-linked file") << AtName::HardLinkedFile << false << true;
    QTest::newRow("link to a file elsewhere") << AtName::LinkToFile << false << true;
    QTest::newRow("dangling link") << AtName::DanglingLink << false << true;
    QTest::newRow("link to a directory") << AtName::LinkToDirectory << false << true;
    QTest::newRow("directory") << AtName::Directory << false << false;
    QTest::newRow("FIFO without a reader") << AtName::Fifo << false << false;
    QTest::newRow("FIFO with a reader") << AtName::FifoWithReader << false << false;
    // Written by "nobody" in a directory that it may not add to or remove from.
    QTest::newRow("read-only directory, writable file") << AtName::File << true << true;
    QTest::newRow("read-only directory, writable hard-linked file") << AtName::HardLinkedFile << true << true;
    QTest::newRow("read-only directory, link") << AtName::LinkToFile << true << false;
    QTest::newRow("read-only directory, dangling link") << AtName::DanglingLink << true << false;
    QTest::newRow("read-only directory, free name") << AtName::Nothing << true << false;
}

void OutputsTest::writer()
{
    QFETCH(AtName, atName);
    QFETCH(bool, readOnlyDirectory);
    QFETCH(bool, written);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString directory = root.filePath(QStringLiteral("dir"));
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    const QString name = directory + QStringLiteral("/runtime.json");
    QVERIFY(QDir().mkpath(directory));
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(writeFile(elsewhere + QStringLiteral("/target.json"), earlier));
    switch (atName) {
    case AtName::Nothing:
        break;
    case AtName::File:
        QVERIFY(writeFile(name, earlier));
        break;
    case AtName::HardLinkedFile:
        QVERIFY(writeFile(name, earlier));
        QCOMPARE(::link(QFile::encodeName(name).constData(),
                     QFile::encodeName(elsewhere + QStringLiteral("/other.json")).constData()),
            0);
        break;
    case AtName::LinkToFile:
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/target.json"), name));
        break;
    case AtName::DanglingLink:
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/missing.json"), name));
        break;
    case AtName::LinkToDirectory:
        QVERIFY(QFile::link(elsewhere, name));
        break;
    case AtName::Directory:
        QVERIFY(QDir().mkpath(name));
        break;
    case AtName::Fifo:
    case AtName::FifoWithReader:
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0666), 0);
        break;
    }
    // With a reader the FIFO opens for writing; only its kind can refuse it.
    QFile reader;
    if (atName == AtName::FifoWithReader) {
        const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QVERIFY(reader.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    }
    if (readOnlyDirectory) {
        // Everything but the directory belongs to "nobody": a link followed would succeed.
        QVERIFY(openToOthers(root.path()));
        QVERIFY(openToOthers(directory));
        QVERIFY(giveToNobody(elsewhere));
        for (const QString &entry : entriesOf(elsewhere))
            QVERIFY(giveToNobody(elsewhere + QLatin1Char('/') + entry));
        if (atName != AtName::Nothing)
            QVERIFY(giveToNobody(name));
    }
    const QString kindBefore = kindOf(name);
    QMap<QString, QByteArray> elsewhereAfter = contentsOf(elsewhere);
    if (atName == AtName::HardLinkedFile && written)
        elsewhereAfter[QStringLiteral("other.json")] = payload;

    bool result = false;
    if (readOnlyDirectory) {
        AsNobody nobodyNow;
        QVERIFY(nobodyNow.acting);
        result = writeOutputFile(name, payload);
    } else {
        result = writeOutputFile(name, payload);
    }

    QCOMPARE(result, written);
    if (written) {
        QCOMPARE(kindOf(name), QStringLiteral("file"));
        QCOMPARE(contentOf(name), payload);
    } else {
        QCOMPARE(kindOf(name), kindBefore);
    }
    QCOMPARE(entriesOf(directory),
        atName == AtName::Nothing && !written ? QStringList {}
                                              : QStringList { QStringLiteral("runtime.json") });
    // What a link led to is untouched; a hard link sees the new bytes.
    QCOMPARE(contentsOf(elsewhere), elsewhereAfter);
}

void OutputsTest::writerOnFullDisk_data()
{
    QTest::addColumn<AtName>("atName");
    QTest::newRow("free name") << AtName::Nothing;
    QTest::newRow("earlier file") << AtName::File;
    QTest::newRow("hard-linked earlier file") << AtName::HardLinkedFile;
}

void OutputsTest::writerOnFullDisk()
{
    QFETCH(AtName, atName);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Four pages: room for the file and its first bytes, not for all of them.
    TestSupport::ScopedMount mount({ QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                       QStringLiteral("size=16k"), QStringLiteral("tmpfs") },
        root.path());
    if (!mount.mounted)
        QSKIP("cannot mount a tmpfs here");
    const QString name = root.filePath(QStringLiteral("runtime.json"));
    const QString other = root.filePath(QStringLiteral("other.json"));
    QStringList entries;
    if (atName != AtName::Nothing)
        QVERIFY(writeFile(name, earlier));
    if (atName == AtName::HardLinkedFile) {
        QCOMPARE(::link(QFile::encodeName(name).constData(), QFile::encodeName(other).constData()), 0);
        entries << QStringLiteral("other.json");
    }

    QVERIFY(!writeOutputFile(name, QByteArray(64 * 1024, 'x')));

    // No truncated file under the name, nor through another name of it.
    QCOMPARE(entriesOf(root.path()), entries);
    if (atName == AtName::HardLinkedFile)
        QCOMPARE(contentOf(other), QByteArray());
}

void OutputsTest::encoder_data()
{
    QTest::addColumn<QImage>("image");
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30, 128));
    picture.setPixel(2, 1, qRgba(255, 0, 0, 255));
    QTest::newRow("picture") << picture;
    QTest::newRow("null picture") << QImage();
    QTest::newRow("empty grab") << QWidget().grab(QRect(0, 0, 0, 0)).toImage();
}

void OutputsTest::encoder()
{
    QFETCH(QImage, image);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString saved = dir.filePath(QStringLiteral("saved.png"));
    const QString written = dir.filePath(QStringLiteral("written.png"));
    const bool savable = image.save(saved);

    const QByteArray png = encodePng(image);
    const bool writtenOk = writePngFile(written, image);

    QCOMPARE(png.isEmpty(), !savable);
    QCOMPARE(writtenOk, savable);
    if (savable) {
        // The very bytes of a save to a ".png" name.
        QCOMPARE(png, contentOf(saved));
        QCOMPARE(contentOf(written), png);
        QCOMPARE(QImage::fromData(png, "PNG"), image);
    } else {
        QVERIFY(!QFileInfo::exists(written));
    }
}

void OutputsTest::reviewInProcess_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("entries");

    // Nothing to encode: the first frame is not saved.
    QTest::newRow("empty picture") << QSize(0, 0) << false << 3 << QStringList {};
    // Room for the 25 small pictures, a page each, and not a byte more: the report falls short.
    QStringList pictures = TestSupport::reviewFrameNames() << QStringLiteral("snapshot.png");
    pictures.sort();
    QTest::newRow("full disk") << QSize(8, 8) << true << 4 << pictures;
}

void OutputsTest::reviewInProcess()
{
    QFETCH(QSize, windowSize);
    QFETCH(bool, fullDisk);
    QFETCH(int, exitCode);
    QFETCH(QStringList, entries);

    QTemporaryDir out;
    QVERIFY(out.isValid());
    std::unique_ptr<TestSupport::ScopedMount> mount;
    if (fullDisk) {
        mount = std::make_unique<TestSupport::ScopedMount>(
            QStringList { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                QStringLiteral("size=100k"), QStringLiteral("tmpfs") },
            out.path());
        if (!mount->mounted)
            QSKIP("cannot mount a tmpfs here");
    }
    qputenv("ORRERY_REVIEW_OUTPUT", QFile::encodeName(out.path()));
    QWidget window; // no icon of its own, and the application has none: no "window-icon.png"
    window.resize(windowSize);
    QCOMPARE(window.size(), windowSize);
    new OrreryPreviewReview(&window);

    const int code = TestSupport::execUntilExit(runTimeoutMs);

    QCOMPARE(code, exitCode);
    QCOMPARE(entriesOf(out.path()), entries);
    for (const QString &name : qAsConst(entries))
        QCOMPARE(QImage(out.filePath(name), "PNG").size(), windowSize);
}

void OutputsTest::verifyReplacesPlantedLinks()
{
    Run &run = verifyWithLinks;
    QVERIFY2(run.problem.isEmpty(), qPrintable(run.problem));
    QCOMPARE(run.finish(), 0);

    const QStringList names { QStringLiteral("verification.json"), QStringLiteral("verify-frame-a.png"),
        QStringLiteral("verify-frame-b.png") };
    QCOMPARE(entriesOf(run.path(QStringLiteral("work"))), names);
    for (const QString &name : names)
        QCOMPARE(kindOf(run.path(QStringLiteral("work/") + name)), QStringLiteral("file"));
    QCOMPARE(contentOf(run.path(QStringLiteral("work/verification.json"))), passingReport);
    QCOMPARE(QImage(run.path(QStringLiteral("work/verify-frame-a.png")), "PNG").size(), QSize(960, 640));
    QCOMPARE(QImage(run.path(QStringLiteral("work/verify-frame-b.png")), "PNG").size(), QSize(960, 640));
    // The targets are as they were, the missing one still missing.
    const QMap<QString, QByteArray> elsewhere { { QStringLiteral("a.png"), earlier },
        { QStringLiteral("report.json"), earlier } };
    QCOMPARE(contentsOf(run.path(QStringLiteral("elsewhere"))), elsewhere);
}

void OutputsTest::reviewReplacesPlantedLinks()
{
    Run &run = reviewWithLinks;
    QVERIFY2(run.problem.isEmpty(), qPrintable(run.problem));
    QCOMPARE(run.finish(), 0);

    // The output directory itself is the user's choice and is reached through its link.
    QVERIFY(QFileInfo(run.path(QStringLiteral("out"))).isSymLink());
    const QString real = run.path(QStringLiteral("real-out/"));
    QCOMPARE(entriesOf(real), TestSupport::completeReviewOutput());
    for (const QString &name : TestSupport::completeReviewOutput())
        QCOMPARE(kindOf(real + name), QStringLiteral("file"));
    const QJsonDocument report = QJsonDocument::fromJson(contentOf(real + QStringLiteral("runtime.json")));
    QCOMPARE(report.object().value(QStringLiteral("frames")), QJsonValue(24));
    QCOMPARE(
        contentOf(real + QStringLiteral("snapshot.png")), contentOf(real + QStringLiteral("frame-000.png")));
    QCOMPARE(QImage(real + QStringLiteral("frame-023.png"), "PNG").size(), QSize(960, 640));
    QCOMPARE(QImage(real + QStringLiteral("window-icon.png"), "PNG").size(), QSize(64, 64));
    const QMap<QString, QByteArray> elsewhere { { QStringLiteral("frame-023.png"), earlier },
        { QStringLiteral("runtime.json"), earlier }, { QStringLiteral("window-icon.png"), earlier } };
    QCOMPARE(contentsOf(run.path(QStringLiteral("elsewhere"))), elsewhere);
}

void OutputsTest::reviewReplacesFilesOfReadOnlyDirectory()
{
    Run &run = reviewAsNobody;
    if (run.problem.startsWith(QStringLiteral("skip: ")))
        QSKIP(qPrintable(run.problem));
    QVERIFY2(run.problem.isEmpty(), qPrintable(run.problem));
    QCOMPARE(run.finish(), 0);

    const QString out = run.path(QStringLiteral("ro/"));
    QCOMPARE(entriesOf(out), TestSupport::completeReviewOutput());
    const QJsonDocument report = QJsonDocument::fromJson(contentOf(out + QStringLiteral("runtime.json")));
    QCOMPARE(report.object().value(QStringLiteral("frames")), QJsonValue(24));
    QCOMPARE(report.object().value(QStringLiteral("window_icon")), QJsonValue(true));
    QCOMPARE(QImage(out + QStringLiteral("frame-023.png"), "PNG").size(), QSize(960, 640));
    QCOMPARE(QImage(out + QStringLiteral("window-icon.png"), "PNG").size(), QSize(64, 64));
}

QTEST_MAIN(OutputsTest)
#include "tst_outputs.moc"
