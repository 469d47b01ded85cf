#include "review/reviewdirectory.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int directoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

bool isDirectory(const QByteArray &path)
{
    struct stat status;
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Makes `path` with every missing parent, as QDir::mkpath does, on the name's own bytes. A
// directory that is already there, or made meanwhile by someone else, counts as made.
bool makeDirectoryWithParents(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    if (::mkdir(path.constData(), 0777) == 0)
        return true;
    if (errno == EEXIST)
        return isDirectory(path);
    if (errno != ENOENT)
        return false;
    const int slash = path.lastIndexOf('/');
    if (slash < 1 || !makeDirectoryWithParents(path.left(slash)))
        return false;
    return ::mkdir(path.constData(), 0777) == 0 || (errno == EEXIST && isDirectory(path));
}

// In a sticky, world-writable directory anyone may have left the link, to lead the review's files
// wherever they like; only the running user's and the directory owner's links are trusted there.
bool mayFollowLink(const struct stat &directory, const struct stat &link)
{
    const bool shared = (directory.st_mode & S_ISVTX) && (directory.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == directory.st_uid;
}

int openDefaultDirectory()
{
    const char *name = "orrery-review";
    // Made in the current directory itself, and never through a link: mkdir does not follow one.
    static_cast<void>(::mkdirat(AT_FDCWD, name, 0777));
    const int directory = ::openat(AT_FDCWD, name, directoryFlags | O_NOFOLLOW);
    if (directory >= 0 || (errno != ENOTDIR && errno != ELOOP))
        return directory;
    struct stat link;
    struct stat current;
    if (::fstatat(AT_FDCWD, name, &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode)
        || ::fstatat(AT_FDCWD, ".", &current, 0) != 0 || !mayFollowLink(current, link))
        return -1;
    // Where the link may be followed, only someone trusted as much as it may replace it meanwhile.
    return ::openat(AT_FDCWD, name, directoryFlags);
}

} // namespace

int openReviewDirectory(const QByteArray &named)
{
    if (named.isEmpty())
        return openDefaultDirectory();
    // A directory that cannot be made is found missing when it is opened.
    makeDirectoryWithParents(named);
    return ::open(named.constData(), directoryFlags);
}
