#pragma once

class QImage;

// `image` in QImage::Format_ARGB32, with exactly the pixels of QImage::convertToFormat, made on
// the calling thread alone. Qt hands a large conversion to the threads of its global pool, which
// may still write to the caller's stack after the conversion has returned: seen as an occasional
// "stack smashing detected" abort in the review's next call.
QImage toStraightAlpha(const QImage &image);
