// Files that the self-checks write under fixed names: the writer with a table of what may already
// lie at a name and in what kind of directory, the writer losing races to something planted at the
// name, the review's default directory and the review keeping the directory it opened, the
// in-memory encoder, the review in process on small windows whose pictures or report cannot be
// saved, and the real program's two writing modes in directories that others prepared. The real programs
// start together in initTestCase and run while the in-process tests do.

#include "review/filedescriptor.h"
#include "review/orrerypreviewreview.h"
#include "review/outputfile.h"
#include "review/pngencoding.h"
#include "review/reviewdirectory.h"
#include "testsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>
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
const uid_t superuser = 0;
const uid_t nobody = 65534;
const char needsRoot[] = "needs root: hands files to another user or acts as one";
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

// What becomes of a name that the writer is given: its file written in place, a new file put in its
// stead, or nothing changed.
enum class Outcome { InPlace, NewFile, Unchanged };

// What the review finds at "orrery-review" in the current directory.
enum class ReviewEntry { Nothing, Directory, Link };

// Who owns a file or writes one: the user running the tests, or another one ("nobody"). Only
// root may hand a file to another user or act as one, so rows that name another user skip
// without root; the others run for anyone.
enum class User { Self, Other };

bool runningAsRoot()
{
    return ::geteuid() == superuser;
}

uid_t uidOf(User user)
{
    return user == User::Self ? ::geteuid() : nobody;
}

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

// The status of the name itself; all zero when nothing is there.
struct stat statusOf(const QString &path)
{
    struct stat entry;
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0)
        entry = {};
    return entry;
}

// The permission bits, with set-id and sticky bits.
uint modeOf(const struct stat &entry)
{
    return entry.st_mode & 07777;
}

bool giveToNobody(const QString &path)
{
    return ::lchown(QFile::encodeName(path).constData(), nobody, nobody) == 0;
}

// What the tests make is their own already.
bool giveTo(const QString &path, User owner)
{
    return owner == User::Self || giveToNobody(path);
}

bool setMode(const QString &path, uint mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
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

// A hard link that the unlinkat() below plants at `name` right after removing it, as someone who
// may write to the directory could do between the writer's removal and its creation.
struct Planting
{
    QByteArray name; // the last part of the path, as the writer removes it; empty: nothing planted
    QByteArray outside; // the file that the planted link leads to
    bool everyRound = false; // planted after every removal, not only after the first
    int planted = 0;
};
Planting planting;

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

    // An absolute `workDir` may lie in another run's tree.
    void start(const QStringList &arguments, const QString &workDir, const QProcessEnvironment &environment,
        bool asNobody = false)
    {
        process.setWorkingDirectory(QDir(root.path()).filePath(workDir));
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

    // Waits for the end of the run: empty when it ended with `expected`, otherwise how it ended
    // and what it wrote to its standard error (a sanitizer's report, say).
    QByteArray finishExpecting(int expected)
    {
        const int code = finish();
        if (code == expected)
            return QByteArray();
        QString ending = problem;
        if (ending.isEmpty()) {
            ending = code < 0 ? QStringLiteral("no exit code (crashed or out of time)")
                              : QStringLiteral("exit code %1").arg(code);
        }
        return QStringLiteral("%1, expected exit code %2; standard error:\n")
                   .arg(ending, QString::number(expected))
                   .toUtf8()
            + process.readAllStandardError();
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

// Takes the place of the C library's function for the writer, which is linked into this program:
// the real removal, then the planting that a test armed.
extern "C" int unlinkat(int directory, const char *name, int flags) noexcept
{
    using Real = int (*)(int, const char *, int);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "unlinkat"));
    const int result = real(directory, name, flags);
    if (result == 0 && !planting.name.isEmpty() && planting.name == name) {
        if (::linkat(AT_FDCWD, planting.outside.constData(), directory, name, 0) == 0)
            ++planting.planted;
        if (!planting.everyRound)
            planting.name.clear();
    }
    return result;
}

Q_DECLARE_METATYPE(AtName)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(ReviewEntry)
Q_DECLARE_METATYPE(User)

class OutputsTest : public QObject
{
    Q_OBJECT

    Run verifyWithLinks;
    Run reviewWithLinks;
    Run reviewAsNobody;
    Run verifyInSharedDirectory; // its tree holds the shared directory
    Run reviewInSharedDirectory; // in the same directory

private Q_SLOTS:
    void initTestCase();

    void writer_data();
    void writer();
    void writerOnFullDisk_data();
    void writerOnFullDisk();
    void writerLosesRaces_data();
    void writerLosesRaces();
    void defaultDirectory_data();
    void defaultDirectory();
    void reviewKeepsItsDirectory();
    void encoder_data();
    void encoder();
    void reviewInProcess_data();
    void reviewInProcess();

    void verifyReplacesPlantedLinks();
    void reviewReplacesPlantedLinks();
    void reviewReplacesFilesOfReadOnlyDirectory();
    void selfChecksInSharedDirectory();
};

void OutputsTest::initTestCase()
{
    // New files, here and in the programs started here, are then 0644: only their owner may write.
    ::umask(022);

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
        bool prepared = runningAsRoot() && QDir().mkpath(out)
            && QDir(run.root.path()).mkpath(QStringLiteral("work")) && openToOthers(run.root.path())
            && openToOthers(out) && openToOthers(run.path(QStringLiteral("work")));
        for (const QString &name : TestSupport::completeReviewOutput())
            prepared = prepared && writeFile(out + name, earlier) && giveToNobody(out + name);
        if (!runningAsRoot()) {
            run.problem = QStringLiteral("skip: ") + QLatin1String(needsRoot);
        } else if (!prepared) {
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

    // "--verify" and the review without a directory of its own, as root in a sticky directory that
    // everyone may write to, where "nobody" prepared: one output name a hard link to a root-only
    // file outside, another its own file that anyone may write to, and "orrery-review" its link
    // to a directory outside.
    {
        Run &run = verifyInSharedDirectory;
        const QString shared = run.path(QStringLiteral("shared/"));
        const QString secret = run.path(QStringLiteral("secret.json"));
        const QString elsewhere = run.path(QStringLiteral("elsewhere"));
        // The kernel here (fs.protected_hardlinks) keeps "nobody" from linking to a file that it
        // may not write, so root makes that link on its behalf, as any kernel without the rule
        // would let it.
        const bool prepared = runningAsRoot() && QDir().mkpath(shared) && QDir().mkpath(elsewhere)
            && setMode(shared, 01777) && writeFile(secret, earlier) && setMode(secret, 0600)
            && ::link(QFile::encodeName(secret).constData(),
                   QFile::encodeName(shared + QStringLiteral("verification.json")).constData())
                == 0
            && writeFile(shared + QStringLiteral("verify-frame-a.png"), earlier)
            && setMode(shared + QStringLiteral("verify-frame-a.png"), 0666)
            && giveToNobody(shared + QStringLiteral("verify-frame-a.png")) && giveToNobody(elsewhere)
            && QFile::link(elsewhere, shared + QStringLiteral("orrery-review"))
            && giveToNobody(shared + QStringLiteral("orrery-review"));
        if (!runningAsRoot() || !prepared) {
            run.problem = runningAsRoot() ? QStringLiteral("cannot prepare the shared directory")
                                          : QStringLiteral("skip: ") + QLatin1String(needsRoot);
            reviewInSharedDirectory.problem = run.problem;
        } else {
            run.start({ QStringLiteral("--verify") }, QStringLiteral("shared"),
                QProcessEnvironment::systemEnvironment());
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove(QStringLiteral("ORRERY_REVIEW_OUTPUT"));
            reviewInSharedDirectory.start({ QStringLiteral("--orrery-review") }, shared, environment);
        }
    }
}

void OutputsTest::writer_data()
{
    QTest::addColumn<AtName>("atName");
    QTest::addColumn<uint>("directoryMode");
    QTest::addColumn<User>("directoryOwner");
    QTest::addColumn<User>("fileOwner"); // of what lies at the name and of every file elsewhere
    QTest::addColumn<User>("writer");
    QTest::addColumn<Outcome>("outcome");

    const User self = User::Self;
    const User other = User::Other;
    // In a directory of one's own.
    QTest::newRow("free name") << AtName::Nothing << 0755u << self << self << self << Outcome::NewFile;
    QTest::newRow("longer file") << AtName::File << 0755u << self << self << self << Outcome::InPlace;
    QTest::newRow("hard-linked file")
        << AtName::HardLinkedFile << 0755u << self << self << self << Outcome::NewFile;
    QTest::newRow("link to a file elsewhere")
        << AtName::LinkToFile << 0755u << self << self << self << Outcome::NewFile;
    QTest::newRow("dangling link") << AtName::DanglingLink << 0755u << self << self << self
                                   << Outcome::NewFile;
    QTest::newRow("link to a directory")
        << AtName::LinkToDirectory << 0755u << self << self << self << Outcome::NewFile;
    QTest::newRow("directory") << AtName::Directory << 0755u << self << self << self << Outcome::Unchanged;
    QTest::newRow("FIFO without a reader")
        << AtName::Fifo << 0755u << self << self << self << Outcome::Unchanged;
    QTest::newRow("FIFO with a reader")
        << AtName::FifoWithReader << 0755u << self << self << self << Outcome::Unchanged;
    // "nobody" in root's directory that it may not add to or remove from, where everything else
    // is its own: a link followed would succeed.
    QTest::newRow("read-only directory, writable file")
        << AtName::File << 0755u << self << other << other << Outcome::InPlace;
    QTest::newRow("read-only directory, writable hard-linked file")
        << AtName::HardLinkedFile << 0755u << self << other << other << Outcome::Unchanged;
    QTest::newRow("read-only directory, link")
        << AtName::LinkToFile << 0755u << self << other << other << Outcome::Unchanged;
    QTest::newRow("read-only directory, dangling link")
        << AtName::DanglingLink << 0755u << self << other << other << Outcome::Unchanged;
    QTest::newRow("read-only directory, free name")
        << AtName::Nothing << 0755u << self << other << other << Outcome::Unchanged;
    // Root in directories that "nobody" may write to, where its file may be a trap: only in a
    // sticky, world-writable directory that it does not own is another user's file replaced.
    QTest::newRow("shared directory, another user's file")
        << AtName::File << 01777u << self << other << self << Outcome::NewFile;
    QTest::newRow("shared directory, another user's hard-linked file")
        << AtName::HardLinkedFile << 01777u << self << other << self << Outcome::NewFile;
    QTest::newRow("another user's shared directory, one's own file")
        << AtName::File << 01777u << other << self << self << Outcome::InPlace;
    QTest::newRow("shared directory of the file's owner")
        << AtName::File << 01777u << other << other << self << Outcome::InPlace;
    QTest::newRow("world-writable directory without the sticky bit")
        << AtName::File << 0777u << self << other << self << Outcome::InPlace;
    QTest::newRow("sticky directory that others may not write to")
        << AtName::File << 01755u << self << other << self << Outcome::InPlace;
    QTest::newRow("sticky directory that only its group may write to")
        << AtName::File << 01775u << self << other << self << Outcome::InPlace;
}

void OutputsTest::writer()
{
    QFETCH(AtName, atName);
    QFETCH(uint, directoryMode);
    QFETCH(User, directoryOwner);
    QFETCH(User, fileOwner);
    QFETCH(User, writer);
    QFETCH(Outcome, outcome);
    if (!runningAsRoot()
        && (directoryOwner == User::Other || fileOwner == User::Other || writer == User::Other))
        QSKIP(needsRoot);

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
    // Anyone may write to a file at the name; held open, it shows what becomes of it even after its
    // name was given to a new file.
    QFile held;
    if (atName == AtName::File || atName == AtName::HardLinkedFile) {
        QVERIFY(setMode(name, 0666));
        const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QVERIFY(held.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    }
    QVERIFY(openToOthers(root.path()));
    if (fileOwner != User::Self) {
        QVERIFY(giveTo(elsewhere, fileOwner));
        for (const QString &entry : entriesOf(elsewhere))
            QVERIFY(giveTo(elsewhere + QLatin1Char('/') + entry, fileOwner));
        if (atName != AtName::Nothing)
            QVERIFY(giveTo(name, fileOwner));
    }
    QVERIFY(setMode(directory, directoryMode));
    QVERIFY(giveTo(directory, directoryOwner));
    const QString kindBefore = kindOf(name);
    const struct stat before = statusOf(name);
    const QMap<QString, QByteArray> elsewhereBefore = contentsOf(elsewhere);

    bool result = false;
    if (writer == User::Other) {
        AsNobody nobodyNow;
        QVERIFY(nobodyNow.acting);
        result = writeOutputFile(name, payload);
    } else {
        result = writeOutputFile(name, payload);
    }

    QCOMPARE(result, outcome != Outcome::Unchanged);
    const struct stat after = statusOf(name);
    switch (outcome) {
    case Outcome::InPlace:
        QCOMPARE(contentOf(name), payload);
        QCOMPARE(quint64(after.st_ino), quint64(before.st_ino));
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(modeOf(after), modeOf(before));
        break;
    case Outcome::NewFile:
        QCOMPARE(kindOf(name), QStringLiteral("file"));
        QCOMPARE(contentOf(name), payload);
        QCOMPARE(after.st_uid, uidOf(writer));
        QCOMPARE(modeOf(after), 0644u);
        QCOMPARE(quint64(after.st_nlink), quint64(1));
        break;
    case Outcome::Unchanged:
        QCOMPARE(kindOf(name), kindBefore);
        QCOMPARE(quint64(after.st_ino), quint64(before.st_ino));
        break;
    }
    // A file that was at the name keeps its owner, and its content unless it was written in place.
    if (held.isOpen()) {
        struct stat old;
        QCOMPARE(::fstat(held.handle(), &old), 0);
        QCOMPARE(old.st_uid, uidOf(fileOwner));
        QVERIFY(held.seek(0));
        QCOMPARE(held.readAll(), outcome == Outcome::InPlace ? payload : earlier);
    }
    QCOMPARE(entriesOf(directory),
        atName == AtName::Nothing && outcome == Outcome::Unchanged
            ? QStringList {}
            : QStringList { QStringLiteral("runtime.json") });
    // What a link led to, and a file's other name, are untouched.
    QCOMPARE(contentsOf(elsewhere), elsewhereBefore);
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

    // No truncated file under the name; another name of the earlier file keeps it whole.
    QCOMPARE(entriesOf(root.path()), entries);
    if (atName == AtName::HardLinkedFile)
        QCOMPARE(contentOf(other), earlier);
}

void OutputsTest::writerLosesRaces_data()
{
    QTest::addColumn<AtName>("atName");
    QTest::addColumn<bool>("everyRound");

    QTest::newRow("link, planted once") << AtName::DanglingLink << false;
    QTest::newRow("link, planted every round") << AtName::DanglingLink << true;
    QTest::newRow("hard-linked file, planted once") << AtName::HardLinkedFile << false;
    QTest::newRow("hard-linked file, planted every round") << AtName::HardLinkedFile << true;
}

void OutputsTest::writerLosesRaces()
{
    QFETCH(AtName, atName);
    QFETCH(bool, everyRound);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString directory = root.filePath(QStringLiteral("dir"));
    const QString name = directory + QStringLiteral("/runtime.json");
    const QString other = root.filePath(QStringLiteral("other.json"));
    const QString outside = root.filePath(QStringLiteral("outside.json"));
    QVERIFY(QDir().mkpath(directory));
    QVERIFY(writeFile(outside, earlier));
    QVERIFY(setMode(outside, 0600));
    if (atName == AtName::DanglingLink) {
        QVERIFY(QFile::link(root.filePath(QStringLiteral("missing.json")), name));
    } else {
        QVERIFY(writeFile(name, earlier));
        QCOMPARE(::link(QFile::encodeName(name).constData(), QFile::encodeName(other).constData()), 0);
    }

    planting = Planting { "runtime.json", QFile::encodeName(outside), everyRound, 0 };
    const bool written = writeOutputFile(name, payload);
    const int planted = planting.planted;
    planting = Planting {};

    // Each planted link is removed again before the next try, so only giving up leaves one there.
    QCOMPARE(written, !everyRound);
    if (everyRound) {
        QVERIFY2(planted > 1, "the writer gave up after the first planted link");
        QCOMPARE(contentOf(name), earlier);
    } else {
        QCOMPARE(planted, 1);
        QCOMPARE(contentOf(name), payload);
        QCOMPARE(quint64(statusOf(outside).st_nlink), quint64(1));
    }
    QCOMPARE(kindOf(name), QStringLiteral("file"));
    QCOMPARE(contentOf(outside), earlier);
    if (atName == AtName::HardLinkedFile)
        QCOMPARE(contentOf(other), earlier);
}

void OutputsTest::defaultDirectory_data()
{
    QTest::addColumn<uint>("directoryMode");
    QTest::addColumn<User>("directoryOwner");
    QTest::addColumn<ReviewEntry>("entry");
    QTest::addColumn<User>("entryOwner");
    QTest::addColumn<bool>("used");

    const User self = User::Self;
    const User other = User::Other;
    QTest::newRow("own directory, nothing there") << 0755u << self << ReviewEntry::Nothing << self << true;
    QTest::newRow("shared directory, nothing there")
        << 01777u << self << ReviewEntry::Nothing << self << true;
    QTest::newRow("shared directory, another user's directory")
        << 01777u << self << ReviewEntry::Directory << other << true;
    QTest::newRow("shared directory, another user's link")
        << 01777u << self << ReviewEntry::Link << other << false;
    QTest::newRow("shared directory, one's own link") << 01777u << other << ReviewEntry::Link << self << true;
    QTest::newRow("shared directory, its owner's link")
        << 01777u << other << ReviewEntry::Link << other << true;
    QTest::newRow("world-writable directory without the sticky bit, another user's link")
        << 0777u << self << ReviewEntry::Link << other << true;
    QTest::newRow("sticky directory that others may not write to, another user's link")
        << 01755u << self << ReviewEntry::Link << other << true;
    // The rule protects sticky directories that everyone may write to, not those of one group.
    QTest::newRow("sticky directory that only its group may write to, another user's link")
        << 01775u << self << ReviewEntry::Link << other << true;
}

void OutputsTest::defaultDirectory()
{
    QFETCH(uint, directoryMode);
    QFETCH(User, directoryOwner);
    QFETCH(ReviewEntry, entry);
    QFETCH(User, entryOwner);
    QFETCH(bool, used);
    if (!runningAsRoot() && (directoryOwner == User::Other || entryOwner == User::Other))
        QSKIP(needsRoot);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString current = root.filePath(QStringLiteral("current"));
    const QString target = root.filePath(QStringLiteral("target"));
    const QString path = current + QStringLiteral("/orrery-review");
    QVERIFY(QDir().mkpath(current));
    QVERIFY(QDir().mkpath(target));
    if (entry == ReviewEntry::Directory)
        QVERIFY(QDir().mkpath(path));
    if (entry == ReviewEntry::Link)
        QVERIFY(QFile::link(target, path));
    if (entry != ReviewEntry::Nothing)
        QVERIFY(giveTo(path, entryOwner));
    QVERIFY(setMode(current, directoryMode));
    QVERIFY(giveTo(current, directoryOwner));

    const TestSupport::CurrentDirectory inCurrent(current);
    QVERIFY(inCurrent.changed);
    const FileDescriptor opened(::openReviewDirectory(QByteArray()));

    QCOMPARE(opened.isValid(), used);
    if (used) {
        // The directory that the name leads to, made when it was missing.
        const struct stat expected = statusOf(entry == ReviewEntry::Link ? target : path);
        struct stat actual;
        QCOMPARE(::fstat(opened.get(), &actual), 0);
        QVERIFY(S_ISDIR(actual.st_mode));
        QCOMPARE(actual.st_dev, expected.st_dev);
        QCOMPARE(actual.st_ino, expected.st_ino);
    }
    // Made as any directory of the user's: 0777 less the umask (022), so others may read the review.
    if (entry == ReviewEntry::Nothing)
        QCOMPARE(modeOf(statusOf(path)), 0755u);
    QCOMPARE(kindOf(path),
        entry == ReviewEntry::Link ? QStringLiteral("link to ") + target : QStringLiteral("directory"));
    QCOMPARE(entriesOf(target), QStringList {});
}

void OutputsTest::reviewKeepsItsDirectory()
{
    // A shared directory where the review's default directory is another user's: they may rename
    // it and leave a link in its place while the review runs. Without root both are one's own,
    // and a review that went by the name again would follow that link all the same.
    const User renamer = runningAsRoot() ? User::Other : User::Self;
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString shared = root.filePath(QStringLiteral("shared"));
    const QString target = root.filePath(QStringLiteral("target"));
    const QString path = shared + QStringLiteral("/orrery-review");
    const QString moved = shared + QStringLiteral("/moved");
    QVERIFY(QDir().mkpath(path));
    QVERIFY(QDir().mkpath(target));
    QVERIFY(giveTo(path, renamer));
    QVERIFY(setMode(shared, 01777));

    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(shared));
    qunsetenv("ORRERY_REVIEW_OUTPUT");
    QWidget window;
    window.resize(8, 8);
    new OrreryPreviewReview(&window);
    QVERIFY(QDir::setCurrent(before));
    QVERIFY(QDir().rename(path, moved));
    QVERIFY(QFile::link(target, path));
    QVERIFY(giveTo(path, renamer));

    const int code = TestSupport::execUntilExit(runTimeoutMs);

    QCOMPARE(code, 0);
    QCOMPARE(entriesOf(target), QStringList {});
    QStringList output = TestSupport::reviewFrameNames()
        << QStringLiteral("runtime.json") << QStringLiteral("snapshot.png");
    output.sort();
    QCOMPARE(entriesOf(moved), output);
}

void OutputsTest::encoder_data()
{
    QTest::addColumn<QImage>("image");
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30, 128));
    picture.setPixel(2, 1, qRgba(255, 0, 0, 255));
    QTest::newRow("picture") << picture;
    // A grab's own format: the writer brings it to straight alpha.
    QImage premultiplied = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    premultiplied.setText(QStringLiteral("Title"), QStringLiteral("Velmora"));
    premultiplied.setDotsPerMeterX(5905);
    QTest::newRow("premultiplied picture") << premultiplied;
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
        QCOMPARE(QImage::fromData(png, "PNG"), image.convertToFormat(QImage::Format_ARGB32));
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
    const QByteArray failure = run.finishExpecting(0);
    QVERIFY2(failure.isEmpty(), failure.constData());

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
    const QByteArray failure = run.finishExpecting(0);
    QVERIFY2(failure.isEmpty(), failure.constData());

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
    const QByteArray failure = run.finishExpecting(0);
    QVERIFY2(failure.isEmpty(), failure.constData());

    const QString out = run.path(QStringLiteral("ro/"));
    QCOMPARE(entriesOf(out), TestSupport::completeReviewOutput());
    const QJsonDocument report = QJsonDocument::fromJson(contentOf(out + QStringLiteral("runtime.json")));
    QCOMPARE(report.object().value(QStringLiteral("frames")), QJsonValue(24));
    QCOMPARE(report.object().value(QStringLiteral("window_icon")), QJsonValue(true));
    QCOMPARE(QImage(out + QStringLiteral("frame-023.png"), "PNG").size(), QSize(960, 640));
    QCOMPARE(QImage(out + QStringLiteral("window-icon.png"), "PNG").size(), QSize(64, 64));
}

void OutputsTest::selfChecksInSharedDirectory()
{
    Run &verify = verifyInSharedDirectory;
    Run &review = reviewInSharedDirectory;
    if (verify.problem.startsWith(QStringLiteral("skip: ")))
        QSKIP(qPrintable(verify.problem));
    QVERIFY2(verify.problem.isEmpty(), qPrintable(verify.problem));
    const QByteArray verifyFailure = verify.finishExpecting(0);
    QVERIFY2(verifyFailure.isEmpty(), verifyFailure.constData());
    // Nothing is made or written through the link: the first frame fails.
    const QByteArray reviewFailure = review.finishExpecting(3);
    QVERIFY2(reviewFailure.isEmpty(), reviewFailure.constData());

    const QString shared = verify.path(QStringLiteral("shared/"));
    const QString elsewhere = verify.path(QStringLiteral("elsewhere"));
    const QStringList outputs { QStringLiteral("verification.json"), QStringLiteral("verify-frame-a.png"),
        QStringLiteral("verify-frame-b.png") };
    QCOMPARE(entriesOf(shared), QStringList { QStringLiteral("orrery-review") } + outputs);
    QCOMPARE(kindOf(shared + QStringLiteral("orrery-review")), QStringLiteral("link to ") + elsewhere);
    QCOMPARE(entriesOf(elsewhere), QStringList {});
    // Without a directory the names would have begun at the root.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/frame-000.png")));

    // The root-only file outside is as it was, its planted name gone.
    const QString secret = verify.path(QStringLiteral("secret.json"));
    QCOMPARE(contentOf(secret), earlier);
    const struct stat secretStatus = statusOf(secret);
    QCOMPARE(secretStatus.st_uid, superuser);
    QCOMPARE(modeOf(secretStatus), 0600u);
    QCOMPARE(quint64(secretStatus.st_nlink), quint64(1));

    // Every output is root's alone: no other name, and nobody else may change it.
    for (const QString &name : outputs) {
        const struct stat status = statusOf(shared + name);
        QVERIFY2(S_ISREG(status.st_mode), qPrintable(name));
        QCOMPARE(status.st_uid, superuser);
        QCOMPARE(quint64(status.st_nlink), quint64(1));
        QCOMPARE(modeOf(status), 0644u);
    }
    QCOMPARE(contentOf(shared + QStringLiteral("verification.json")), passingReport);
    QCOMPARE(QImage(shared + QStringLiteral("verify-frame-a.png"), "PNG").size(), QSize(960, 640));
}

QTEST_MAIN(OutputsTest)
#include "tst_outputs.moc"
