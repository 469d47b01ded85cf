#include "review/straightalpha.h"

#include <QImage>

#include <algorithm>
#include <cstring>

namespace {

// Qt converts a picture of fewer than 64 KiB on the calling thread.
constexpr int singleThreadedBytes = 64 * 1024 - 1;

} // namespace

QImage toStraightAlpha(const QImage &image)
{
    if (image.isNull() || image.format() == QImage::Format_ARGB32)
        return image.convertToFormat(QImage::Format_ARGB32);
    QImage straight(image.size(), QImage::Format_ARGB32);
    straight.setDevicePixelRatio(image.devicePixelRatio());
    const int stripRows = std::max(1, singleThreadedBytes / int(image.bytesPerLine()));
    for (int top = 0; top < image.height(); top += stripRows) {
        const int rows = std::min(stripRows, image.height() - top);
        // The strip's pixels in place, read-only: converting it copies them once.
        const QImage strip(
            image.constScanLine(top), image.width(), rows, image.bytesPerLine(), image.format());
        const QImage converted = strip.convertToFormat(QImage::Format_ARGB32);
        for (int row = 0; row < rows; ++row)
            std::memcpy(
                straight.scanLine(top + row), converted.constScanLine(row), size_t(straight.bytesPerLine()));
    }
    return straight;
}
