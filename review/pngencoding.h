#pragma once

#include <QByteArray>
#include <QString>

class QImage;

// The bytes that QImage::save writes for a ".png" name at the default quality, made in memory so
// that a picture is whole before any file sees a byte of it. Empty when the picture cannot be
// encoded, a null picture (the grab of a window of no size) included.
QByteArray encodePng(const QImage &image);

// Encodes `image` and writes it with writeOutputFile. When the encoding fails nothing is written
// and the result is false, as for a file that cannot be written.
bool writePngFile(const QString &path, const QImage &image);
