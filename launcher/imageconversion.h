#pragma once

#include <QImage>
#include <QPixmap>

// `image` converted to `format` with exactly the pixels and the metadata (dots per metre, offset,
// device pixel ratio, text keys, colour space) of QImage::convertToFormat, made on the calling thread
// alone. Qt hands a large conversion to the threads of its global pool, which may still write to
// the caller's stack after the conversion has returned: seen as an occasional "stack smashing
// detected" abort in the review's next call.
//
// `format` is one of the 32-bit formats QImage::Format_ARGB32, Format_ARGB32_Premultiplied and
// Format_RGB32, whose pixels depend on their own source pixel alone; any source format will do.
QImage convertOnThisThread(const QImage &image, QImage::Format format);
// The same, converted where the pixels lie when `image` holds them alone and has 32 bits a pixel:
// a large picture then never needs room for two.
QImage convertOnThisThread(QImage &&image, QImage::Format format);

// The picture at `path` decoded and brought to the format that the screen paints from, all on
// this thread: QPixmap's own conversion of a large picture goes through Qt's thread pool. Null
// when the picture cannot be read.
QPixmap loadPixmapOnThisThread(const QString &path);
