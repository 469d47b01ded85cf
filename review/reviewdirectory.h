#pragma once

#include <QString>

// The review's output directory when the caller named none: "orrery-review" in
// `currentDirectory`. The review may run as root in a directory that others can write to, on a
// kernel that does not protect links there, so a symbolic link of that name is followed only as
// the kernel's protected_symlinks rule would follow it: when `currentDirectory` is not both sticky
// and world-writable, or the link belongs to the running user or to the directory's owner.
//
// Returns the directory's path, or an empty string when the link must not be followed and the
// review must neither make nor write anything.
QString defaultReviewDirectory(const QString &currentDirectory);
