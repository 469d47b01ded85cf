#pragma once

#include <QByteArray>
#include <QString>

// Makes `bytes` the whole content of the file `path`, as the self-checks write their pictures and
// reports under fixed names in directories that others may be able to write to. They may run as
// root in such a directory on a system whose kernel does not protect links and files there, so
// the writer holds the kernel's rules itself:
//
// - A regular file at the name that is one's own to change (one name only, and not another
//   user's file in a sticky, world-writable directory unless the directory's owner owns it) is
//   emptied and written in place, so a read-only directory that holds a writable file of the name
//   still takes it.
// - A symbolic link at the name is never followed: the link itself is replaced by a new regular
//   file and its target stays as it is. Links in the directory part of `path` are followed.
// - A regular file with more than one name, or another user's file in a sticky, world-writable
//   directory, is never opened: its name is replaced by a new file, so its other names and its
//   owner keep what they had. Where the directory does not allow removing it, nothing is written.
// - A new file is only ever created exclusively, so nothing planted at the name between the
//   removal and the creation is written through; after a few such lost races nothing is written.
// - Anything else at the name (a directory, a FIFO) is left alone and counts as not written.
// - A write that falls short (a full disk) leaves no partial file: what was written is emptied
//   again and the file removed when the directory allows it.
//
// Returns true only when the file holds all of `bytes`.
bool writeOutputFile(const QString &path, const QByteArray &bytes);

// The same for the file `name` (no directory part) in the directory open as `directory`, which
// may be an O_PATH descriptor.
bool writeOutputFileAt(int directory, const QString &name, const QByteArray &bytes);
