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
    to.setOffset(from.offset());
    const QStringList keys = from.textKeys();
    for (const QString &key : keys)
        to.setText(key, from.text(key));
    to.setColorSpace(from.colorSpace());
}

// Converts `source` to `format` a strip at a time and puts each strip's rows into `target`, which
// may be the source's own pixels when their depths are the same.
void convertStrips(const QImage &source, QImage::Format format, uchar *target, qsizetype targetBytesPerLine)
{
    const int stripRows
        = std::max(1, std::min(singleThreaded / int(source.bytesPerLine()), singleThreaded / source.width()));
    for (int top = 0; top < source.height(); top += stripRows) {
        const int rows = std::min(stripRows, source.height() - top);
        // The strip's pixels where they lie, read-only: converting it copies them once.
        QImage strip(source.constScanLine(top), source.width(), rows, source.bytesPerLine(), source.format());
        strip.setColorTable(source.colorTable());
        const QImage converted = strip.convertToFormat(format);
        for (int row = 0; row < rows; ++row)
            std::memcpy(target + (top + row) * targetBytesPerLine, converted.constScanLine(row),
                size_t(converted.bytesPerLine()));
    }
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
    convertStrips(image, format, converted.bits(), converted.bytesPerLine());
    copyMetadata(image, converted);
    return converted;
}

QImage convertOnThisThread(QImage &&image, QImage::Format format)
{
    Q_ASSERT(takesEachPixelAlone(format));
    // A second picture only where the pixels cannot be converted where they lie: shared with
    // another image, or of another size a pixel.
    if (image.isNull() || image.format() == format || !image.isDetached() || image.depth() != 32)
        return convertOnThisThread(static_cast<const QImage &>(image), format);
    convertStrips(image, format, image.bits(), image.bytesPerLine());
    image.reinterpretAsFormat(format);
    return std::move(image);
}

QPixmap loadPixmapOnThisThread(const QString &path)
{
    QImage decoded(path);
    if (decoded.isNull())
        return QPixmap();
    const QImage::Format format
        = decoded.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return QPixmap::fromImage(convertOnThisThread(std::move(decoded), format), Qt::NoFormatConversion);
}
