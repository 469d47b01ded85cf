#include "launcher/imageconversion.h"

#include <QColorSpace>

#include <algorithm>
#include <cstring>

namespace {

// Qt converts a picture of fewer than 64 Ki pixels and bytes on the calling thread.
constexpr int singleThreaded = 64 * 1024 - 1;

bool takesEachPixelAlone(QImage::Format format)
{
    return format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied
        || format == QImage::Format_RGB32;
}

void copyMetadata(const QImage &from, QImage &to)
{
    to.setDotsPerMeterX(from.dotsPerMeterX());
    to.setDotsPerMeterY(from.dotsPerMeterY());
    to.setDevicePixelRatio(from.devicePixelRatio());
    const QStringList keys = from.textKeys();
    for (const QString &key : keys)
        to.setText(key, from.text(key));
    to.setColorSpace(from.colorSpace());
}

} // namespace

QImage convertOnThisThread(const QImage &image, QImage::Format format)
{
    // Strip by strip is the same as all at once only where a pixel depends on nothing else: no
    // colour table to build, no dithering across rows.
    Q_ASSERT(takesEachPixelAlone(format));
    if (image.isNull() || image.format() == format)
        return image.convertToFormat(format);
    QImage converted(image.size(), format);
    const int stripRows
        = std::max(1, std::min(singleThreaded / int(image.bytesPerLine()), singleThreaded / image.width()));
    for (int top = 0; top < image.height(); top += stripRows) {
        const int rows = std::min(stripRows, image.height() - top);
        // The strip's pixels in place, read-only: converting it copies them once.
        QImage strip(image.constScanLine(top), image.width(), rows, image.bytesPerLine(), image.format());
        strip.setColorTable(image.colorTable());
        const QImage stripConverted = strip.convertToFormat(format);
        for (int row = 0; row < rows; ++row)
            std::memcpy(converted.scanLine(top + row), stripConverted.constScanLine(row),
                size_t(converted.bytesPerLine()));
    }
    copyMetadata(image, converted);
    return converted;
}

QPixmap loadPixmapOnThisThread(const QString &path)
{
    const QImage decoded(path);
    if (decoded.isNull())
        return QPixmap();
    const QImage::Format format
        = decoded.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return QPixmap::fromImage(convertOnThisThread(decoded, format), Qt::NoFormatConversion);
}
