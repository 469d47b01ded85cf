#include "review/reviewdirectory.h"

#include "review/filedescriptor.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const int directoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// In a sticky, world-writable directory anyone may have left the link, to lead the review's files
// wherever they like; only the running user's and the directory owner's links are trusted there.
bool mayFollowLink(const struct stat &directory, const struct stat &link)
{
    const bool shared = (directory.st_mode & S_ISVTX) && (directory.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == directory.st_uid;
}

int openDefaultDirectory(const QString &currentDirectory)
{
    const FileDescriptor current(::open(QFile::encodeName(currentDirectory).constData(), directoryFlags));
    if (!current.isValid())
        return -1;
    const char *name = "orrery-review";
    // Made in the directory just opened, and never through a link: mkdir does not follow one.
    static_cast<void>(::mkdirat(current.get(), name, 0777));
    const int directory = ::openat(current.get(), name, directoryFlags | O_NOFOLLOW);
    if (directory >= 0 || (errno != ENOTDIR && errno != ELOOP))
        return directory;
    struct stat link;
    struct stat currentStat;
    if (::fstatat(current.get(), name, &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode)
        || ::fstat(current.get(), &currentStat) != 0 || !mayFollowLink(currentStat, link))
        return -1;
    // Where the link may be followed, only someone trusted as much as it may replace it meanwhile.
    return ::openat(current.get(), name, directoryFlags);
}

} // namespace

int openReviewDirectory(const QString &currentDirectory, const QString &named)
{
    if (named.isEmpty())
        return openDefaultDirectory(currentDirectory);
    const QDir current(currentDirectory);
    // A directory that cannot be made is found missing when it is opened.
    current.mkpath(named);
    return ::open(QFile::encodeName(current.filePath(named)).constData(), directoryFlags);
}
