/*
 * Encodes a picture to PNG bytes in a memory buffer, then hands them whole to writeOutputFile, so
 * a failed encoding writes nothing.
 */
#include "review/pngencoding.h"

#include "review/outputfile.h"

#include <QBuffer>
#include <QImage>

QByteArray encodePng(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return QByteArray();
    return png;
}

bool writePngFile(const QString &path, const QImage &image)
{
    const QByteArray png = encodePng(image);
    return !png.isEmpty() && writeOutputFile(path, png);
}
