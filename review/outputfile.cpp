#include "review/outputfile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens the file at `name` for writing, created or emptied, never through a link at the name.
int openOwnFile(const QByteArray &name)
{
    // O_NOFOLLOW makes a link at the name fail to open instead of being followed, O_NONBLOCK
    // makes a FIFO there fail instead of waiting for a reader; regular files ignore it.
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // A few rounds: someone may plant a new link between the removal and the next open.
    for (int round = 0; round < 3; ++round) {
        const int fd = ::open(name.constData(), flags, 0666);
        if (fd >= 0 || errno != ELOOP)
            return fd;
        struct stat entry;
        if (::lstat(name.constData(), &entry) == 0 && !S_ISLNK(entry.st_mode))
            return -1; // too many links on the way to the directory, not one at the name
        // The link itself goes; what it points to is not touched.
        if (::unlink(name.constData()) != 0 && errno != ENOENT)
            return -1;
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

} // namespace

bool writeOutputFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = openOwnFile(name);
    if (fd < 0)
        return false;
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return false;
    }
    bool whole = writeAll(fd, bytes);
    if (!whole)
        static_cast<void>(::ftruncate(fd, 0)); // through every hard link, even if the name stays
    whole = ::close(fd) == 0 && whole;
    if (!whole) {
        // Removed only while the name still leads to the file written here.
        struct stat now;
        if (::lstat(name.constData(), &now) == 0 && now.st_dev == opened.st_dev
            && now.st_ino == opened.st_ino)
            ::unlink(name.constData());
    }
    return whole;
}
