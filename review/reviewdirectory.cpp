#include "review/reviewdirectory.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// In a sticky, world-writable directory anyone may have left the link, to lead the review's files
// wherever they like; only the running user's and the directory owner's links are trusted there.
bool mayFollowLink(const struct stat &directory, const struct stat &link)
{
    const bool shared = (directory.st_mode & S_ISVTX) && (directory.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == directory.st_uid;
}

} // namespace

QString defaultReviewDirectory(const QString &currentDirectory)
{
    const QString path = currentDirectory + QStringLiteral("/orrery-review");
    struct stat entry;
    // Nothing there (it will be made), a directory, or anything else that a save then fails on.
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0 || !S_ISLNK(entry.st_mode))
        return path;
    struct stat directory;
    if (::stat(QFile::encodeName(currentDirectory).constData(), &directory) != 0)
        return QString();
    return mayFollowLink(directory, entry) ? path : QString();
}
