#pragma once

#include <QByteArray>
#include <QString>

// Makes `bytes` the whole content of the file `path`, as the self-checks write their pictures and
// reports under fixed names in directories that others may be able to write to.
//
// - A regular file at the name is emptied and written in place, so a read-only directory that
//   holds a writable file of the name still takes it, and every hard link to it sees the new bytes.
// - A symbolic link at the name is never followed: the link itself is replaced by a new regular
//   file and its target stays as it is. Links in the directory part of `path` are followed.
// - Anything else at the name (a directory, a FIFO) is left alone and counts as not written.
// - A write that falls short (a full disk) leaves no partial file: what was written is emptied
//   again and the file removed when the directory allows it.
//
// Returns true only when the file holds all of `bytes`.
bool writeOutputFile(const QString &path, const QByteArray &bytes);
