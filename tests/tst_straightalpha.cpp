// The review's conversion of a grab to straight alpha: Qt's pixels, on the calling thread only.

#include "review/straightalpha.h"

#include <QDir>
#include <QImage>
#include <QtTest>

namespace {

int threadsOfThisProcess()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// Every alpha across, every colour level up to it down: all the premultiplied pixels there are
// in one channel, the others following at other levels.
QImage everyPremultipliedPixel()
{
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 256; ++y) {
        for (int alpha = 0; alpha < 256; ++alpha) {
            const int level = alpha * y / 255;
            image.setPixel(alpha, y, qRgba(level, alpha - level, level / 2, alpha));
        }
    }
    return image;
}

} // namespace

class StraightAlphaTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // First: any conversion that went to the global pool would have started its threads already.
    void staysOnTheCallingThread()
    {
        QImage grab(960, 640, QImage::Format_ARGB32_Premultiplied);
        grab.fill(qRgba(40, 30, 20, 128));
        const int before = threadsOfThisProcess();
        const QImage straight = toStraightAlpha(grab);
        QCOMPARE(threadsOfThisProcess(), before);
        QCOMPARE(straight.pixel(959, 639), grab.convertToFormat(QImage::Format_ARGB32).pixel(959, 639));
    }

    void samePixelsAsTheToolkit_data()
    {
        QTest::addColumn<QImage>("image");
        QImage opaque(320, 200, QImage::Format_RGB32);
        opaque.fill(qRgb(12, 200, 77));
        opaque.setPixel(5, 7, qRgb(255, 0, 1));
        QImage straight = everyPremultipliedPixel().convertToFormat(QImage::Format_ARGB32);
        QTest::newRow("premultiplied, every alpha") << everyPremultipliedPixel();
        QTest::newRow("opaque") << opaque;
        QTest::newRow("already straight") << straight;
        QTest::newRow("other format") << everyPremultipliedPixel().convertToFormat(QImage::Format_RGBA8888);
        QTest::newRow("null") << QImage();
    }

    void samePixelsAsTheToolkit()
    {
        QFETCH(QImage, image);
        const QImage expected = image.convertToFormat(QImage::Format_ARGB32);
        const QImage straight = toStraightAlpha(image);
        QCOMPARE(straight.isNull(), image.isNull());
        if (!image.isNull())
            QCOMPARE(straight.format(), QImage::Format_ARGB32);
        QCOMPARE(straight, expected);
    }
};

QTEST_GUILESS_MAIN(StraightAlphaTest)
#include "tst_straightalpha.moc"
