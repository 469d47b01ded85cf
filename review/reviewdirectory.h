#pragma once

#include <QByteArray>

// Makes the review's output directory when it is missing and opens it once (an O_PATH descriptor
// that the caller closes), so that every file lands in the directory that was opened, whatever is
// renamed or planted on the way while the review runs. Returns -1 when there is no directory to
// use; the parents of a named directory that were made before the step that failed stay, as
// QDir::mkpath leaves them.
//
// Both the name and the current directory are taken as the bytes the system knows them by, never
// decoded and spelled out again: a name that is not text in the locale's encoding still names
// its own directory, and a current directory below one that the user may not search still counts.
//
// `named` is the directory the caller chose (a relative one counts from the current directory);
// it is made with every missing parent and taken as it stands, links included. Empty:
// "orrery-review" in the current directory. The review may run as root in a directory that others
// can write to, on a kernel that does not protect links there, so a symbolic link of that name is
// followed only as the kernel's protected_symlinks rule would follow it: when the current
// directory is not both sticky and world-writable, or the link belongs to the running user or to
// the directory's owner.
int openReviewDirectory(const QByteArray &named);
