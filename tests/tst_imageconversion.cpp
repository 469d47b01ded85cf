// Conversions of the program's own pictures: Qt's pixels and metadata, on the calling thread only.

#include "launcher/imageconversion.h"
#include "launcher/velmoraframe.h"

#include <QColorSpace>
#include <QPainter>
#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <functional>

namespace {

// Keeps the only thread of Qt's global pool busy for the life of the object, so that a conversion
// handed to the pool cannot finish until the pool's thread comes free. That happens when the
// object goes or, at the latest, after `patienceMs`: a conversion that waited for it shows as
// cameThroughThePool().
class BusyPool
{
public:
    explicit BusyPool(int patienceMs)
        : pool(QThreadPool::globalInstance())
        , savedMaximum(pool->maxThreadCount())
    {
        pool->waitForDone(); // ends every thread the pool kept: an idle one would take the work
        pool->setMaxThreadCount(1);
        pool->start([this, patienceMs] {
            started.release();
            ranOut = !freed.tryAcquire(1, patienceMs);
        });
        started.acquire();
    }
    ~BusyPool()
    {
        freed.release();
        pool->waitForDone();
        pool->setMaxThreadCount(savedMaximum);
    }
    BusyPool(const BusyPool &) = delete;
    BusyPool &operator=(const BusyPool &) = delete;

    bool cameThroughThePool()
    {
        freed.release();
        pool->waitForDone();
        return ranOut;
    }

private:
    QThreadPool *pool;
    int savedMaximum;
    QSemaphore started;
    QSemaphore freed;
    bool ranOut = false;
};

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

// A picture that carries every kind of metadata a conversion keeps.
QImage withMetadata(QImage image)
{
    image.setDotsPerMeterX(5905);
    image.setDotsPerMeterY(2362);
    image.setOffset(QPoint(-7, 12));
    image.setDevicePixelRatio(2.0);
    image.setText(QStringLiteral("Title"), QStringLiteral("Velmora"));
    image.setText(QStringLiteral("Comment"), QStringLiteral("chín mươi"));
    image.setColorSpace(QColorSpace::DisplayP3);
    return image;
}

QByteArray nameOf(QImage::Format format)
{
    QString name;
    QDebug(&name).noquote().nospace() << format;
    return name.remove(QStringLiteral("QImage::Format_")).toLatin1();
}

} // namespace

Q_DECLARE_METATYPE(QImage::Format)
Q_DECLARE_METATYPE(std::function<void()>)

class ImageConversionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void staysOffThePool_data()
    {
        QTest::addColumn<std::function<void()>>("work");
        QImage grab(960, 640, QImage::Format_ARGB32_Premultiplied);
        grab.fill(qRgba(40, 30, 20, 128));
        QTest::newRow("a grab to straight alpha")
            << std::function<void()>([grab] { convertOnThisThread(grab, QImage::Format_ARGB32); });
        QImage decoded(1536, 1024, QImage::Format_ARGB32);
        decoded.fill(qRgba(40, 30, 20, 128));
        QTest::newRow("a picture to premultiplied") << std::function<void()>(
            [decoded] { convertOnThisThread(decoded, QImage::Format_ARGB32_Premultiplied); });
        QTest::newRow("a picture handed over") << std::function<void()>(
            [decoded] { convertOnThisThread(decoded.copy(), QImage::Format_ARGB32_Premultiplied); });
        // Its picture and the window icon it sets.
        QTest::newRow("the frame") << std::function<void()>([] {
            QWidget parent;
            parent.resize(960, 640);
            VelmoraFrame frame(&parent, QStringLiteral(":/velmora_tessaly/background-v1.png"),
                QPointF(1248.0, 174.0), QColor(QStringLiteral("#efc778")));
            QImage image(frame.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            frame.paintAt(painter, 0.0);
        });
    }

    void staysOffThePool()
    {
        QFETCH(std::function<void()>, work);
        // Generous: a sanitized build on a loaded machine converts slowly, yet never this slowly.
        BusyPool pool(20000);
        work();
        QVERIFY(!pool.cameThroughThePool());
    }

    void sameAsTheToolkit_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<bool>("inPlace");

        QImage opaque(320, 200, QImage::Format_RGB32);
        opaque.fill(qRgb(12, 200, 77));
        opaque.setPixel(5, 7, qRgb(255, 0, 1));
        const QImage premultiplied = everyPremultipliedPixel();
        for (QImage::Format format :
            { QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32 }) {
            const QByteArray target = nameOf(format);
            for (bool inPlace : { false, true }) {
                const char *how = inPlace ? ", handed over" : "";
                QTest::addRow("opaque to %s%s", target.constData(), how) << opaque << format << inPlace;
                QTest::addRow("null to %s%s", target.constData(), how) << QImage() << format << inPlace;
                // Every format Qt has, each from the same picture: the indexed ones with their colour
                // table, all of them with the metadata a conversion keeps.
                for (int source = QImage::Format_Mono; source < QImage::NImageFormats; ++source) {
                    const auto sourceFormat = static_cast<QImage::Format>(source);
                    const QImage image = withMetadata(premultiplied.convertToFormat(sourceFormat));
                    QTest::addRow("%s to %s%s", nameOf(sourceFormat).constData(), target.constData(), how)
                        << image << format << inPlace;
                }
            }
        }
        // Wider than a strip of Qt's own size: one row at a time.
        QImage wide(70000, 3, QImage::Format_RGB888);
        wide.fill(QColor(1, 2, 3));
        wide.setPixel(69999, 2, qRgb(200, 100, 50));
        QTest::newRow("a row wider than a strip") << wide << QImage::Format_ARGB32 << false;
    }

    void sameAsTheToolkit()
    {
        QFETCH(QImage, image);
        QFETCH(QImage::Format, format);
        QFETCH(bool, inPlace);
        const QImage expected = image.convertToFormat(format);
        QImage converted;
        if (inPlace) {
            // A picture of its own, handed over: a 32-bit one is converted where it lies.
            QImage own = image.copy();
            const uchar *pixels = own.constBits();
            converted = convertOnThisThread(std::move(own), format);
            if (image.depth() == 32 && image.format() != format)
                QCOMPARE(converted.constBits(), pixels);
        } else {
            converted = convertOnThisThread(image, format);
        }

        QCOMPARE(converted.isNull(), expected.isNull());
        QCOMPARE(converted.format(), expected.format());
        QCOMPARE(converted, expected);
        QCOMPARE(converted.dotsPerMeterX(), expected.dotsPerMeterX());
        QCOMPARE(converted.dotsPerMeterY(), expected.dotsPerMeterY());
        QCOMPARE(converted.offset(), expected.offset());
        QCOMPARE(converted.devicePixelRatio(), expected.devicePixelRatio());
        QCOMPARE(converted.textKeys(), expected.textKeys());
        for (const QString &key : expected.textKeys())
            QCOMPARE(converted.text(key), expected.text(key));
        QCOMPARE(converted.colorSpace(), expected.colorSpace());
    }

    void loadsTheToolkitsPixmap_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("background") << QStringLiteral(":/velmora_tessaly/background-v1.png");
        QTest::newRow("icon") << QStringLiteral(":/theme/icon.png");
        QTest::newRow("missing") << QStringLiteral(":/no/such/picture.png");
    }

    void loadsTheToolkitsPixmap()
    {
        QFETCH(QString, path);
        const QPixmap expected(path);
        const QPixmap loaded = loadPixmapOnThisThread(path);
        QCOMPARE(loaded.isNull(), expected.isNull());
        QCOMPARE(loaded.hasAlphaChannel(), expected.hasAlphaChannel());
        QCOMPARE(loaded.toImage(), expected.toImage());
    }
};

QTEST_MAIN(ImageConversionTest)
#include "tst_imageconversion.moc"
