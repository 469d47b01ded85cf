#include "review/outputfile.h"

#include "review/filedescriptor.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// O_NOFOLLOW makes a link at the name fail to open instead of being followed, O_NONBLOCK makes a
// FIFO there fail instead of waiting for a reader; regular files ignore it.
const int writeFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// Each lost race at the name costs one round; a name that is taken again and again is given up.
const int rounds = 3;

// The kernel's protected_regular rule: in a sticky directory that everyone may write to, another
// user's file may have been left there for us to open, so it is not opened, unless the directory's
// owner owns it.
bool protectedInSharedDirectory(const struct stat &directory, const struct stat &file)
{
    const bool shared = (directory.st_mode & S_ISVTX) && (directory.st_mode & S_IWOTH);
    return shared && file.st_uid != ::geteuid() && file.st_uid != directory.st_uid;
}

// Written in place only when that reaches no one else's file: a second name may have been made,
// anywhere on the file system, to a file that this writer was never meant to change.
bool writableInPlace(const struct stat &directory, const struct stat &file)
{
    return S_ISREG(file.st_mode) && file.st_nlink == 1 && !protectedInSharedDirectory(directory, file);
}

// Whether the opened file is still the one that was looked at, and still one to write in place.
bool stillWritableInPlace(int fd, const struct stat &directory, const struct stat &seen)
{
    struct stat opened;
    return ::fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino
        && opened.st_uid == seen.st_uid && writableInPlace(directory, opened);
}

// Opens `name` in `directory` for the new content, emptied; -1 when it must not or cannot be.
int openForOutput(int directory, const struct stat &directoryStat, const char *name)
{
    for (int round = 0; round < rounds; ++round) {
        struct stat entry;
        if (::fstatat(directory, name, &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return -1;
        } else if (writableInPlace(directoryStat, entry)) {
            // Without O_CREAT or O_TRUNC: nothing is made or emptied before the opened file has
            // been checked to be the one looked at.
            FileDescriptor fd(::openat(directory, name, writeFlags));
            if (fd.get() < 0) {
                if (errno == ENOENT || errno == ELOOP)
                    continue; // removed or replaced by a link since it was looked at
                return -1;
            }
            if (!stillWritableInPlace(fd.get(), directoryStat, entry))
                continue;
            return ::ftruncate(fd.get(), 0) == 0 ? fd.release() : -1;
        } else if (S_ISREG(entry.st_mode) || S_ISLNK(entry.st_mode)) {
            // Only the name goes: a link's target, a file's other names and another user's file
            // keep what they hold.
            if (::unlinkat(directory, name, 0) != 0 && errno != ENOENT)
                return -1;
        } else {
            return -1; // a directory, a FIFO, a device: not ours to replace
        }
        // Exclusive: whatever was planted at the name since it was looked at is not opened.
        const int fd = ::openat(directory, name, writeFlags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// The name as the file system has it: a path's last part is taken byte for byte.
bool writeNamed(int directory, const QByteArray &native, const QByteArray &bytes)
{
    if (native.isEmpty() || native == "." || native == ".." || native.contains('/'))
        return false;
    struct stat directoryStat;
    if (::fstat(directory, &directoryStat) != 0)
        return false;

    FileDescriptor fd(openForOutput(directory, directoryStat, native.constData()));
    struct stat opened;
    if (!fd.isValid() || ::fstat(fd.get(), &opened) != 0)
        return false;
    bool whole = writeAll(fd.get(), bytes);
    if (!whole)
        static_cast<void>(::ftruncate(fd.get(), 0));
    whole = ::close(fd.release()) == 0 && whole;
    if (!whole) {
        // Removed only while the name still leads to the file written here.
        struct stat now;
        if (::fstatat(directory, native.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0
            && now.st_dev == opened.st_dev && now.st_ino == opened.st_ino)
            ::unlinkat(directory, native.constData(), 0);
    }
    return whole;
}

} // namespace

bool writeOutputFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray native = QFile::encodeName(path);
    const int slash = native.lastIndexOf('/');
    QByteArray directoryName = QByteArrayLiteral(".");
    if (slash >= 0)
        directoryName = slash == 0 ? QByteArrayLiteral("/") : native.left(slash);
    // Opened once: every later step works in this directory, even if its path is changed meanwhile.
    const FileDescriptor directory(::open(directoryName.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return directory.isValid() && writeNamed(directory.get(), native.mid(slash + 1), bytes);
}

bool writeOutputFileAt(int directory, const QString &name, const QByteArray &bytes)
{
    return writeNamed(directory, QFile::encodeName(name), bytes);
}
