// The compiled-in resource collection: exactly three files, pictures whose alpha
// channel shapes the frameless window, and a font that the style sheets can use.

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QRawFont>
#include <QResource>
#include <QStringList>
#include <QTest>

namespace {

// Top-level folders that Qt Gui/Widgets, QtWebChannel and QtWebKit register; everything else is ours.
QStringList foreignTopFolders()
{
    // Only the first path segment is compared with this list, so everything these libraries
    // register below such a folder is dropped as a whole.
    return { QStringLiteral("qt-project.org"), QStringLiteral("qgradient"), QStringLiteral("qpdf"),
        QStringLiteral("qtwebchannel"), QStringLiteral("webkit") };
}

// Walks the whole resource tree below ":/" and keeps each entry whose top folder is not foreign.
// Directories get a trailing slash so the expected list can tell them apart from files, and the
// result is sorted so the comparison does not depend on iteration order.
QStringList ownEntries()
{
    QStringList entries;
    const QStringList foreign = foreignTopFolders();
    QDirIterator it(
        QStringLiteral(":/"), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // mid(2) drops the leading ":/". For example, ":/theme/icon.png" gives "theme/icon.png",
        // whose first section is "theme".
        const QString top = path.mid(2).section(QLatin1Char('/'), 0, 0);
        if (!foreign.contains(top))
            entries << path + (it.fileInfo().isDir() ? QStringLiteral("/") : QString());
    }
    entries.sort();
    return entries;
}

// Pixel tallies for one image. nearlyOpaque counts only alpha exactly 253, so fully opaque pixels
// and soft-edge pixels fall in neither counter.
struct AlphaCount
{
    qint64 transparent = 0;
    qint64 nearlyOpaque = 0; // alpha 253, the body of the window
    qint64 total = 0;
};

AlphaCount countAlpha(const QImage &image)
{
    AlphaCount count;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            // Each bool converts to 0 or 1, and the two conditions exclude each other, so each
            // pixel adds to at most one counter.
            count.transparent += alpha == 0;
            count.nearlyOpaque += alpha == 253;
        }
    }
    // The total is taken from the size in 64 bits rather than counted; backgroundOutline divides
    // by it to get its ratios.
    count.total = qint64(image.width()) * image.height();
    return count;
}

// Pixels of the outer band (left/right width lr, top/bottom height tb) that are not fully transparent.
int opaqueMarginPixels(const QImage &image, int lr, int tb)
{
    int found = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // A pixel is in the band when its row is among the top or bottom tb rows, or its column
        // among the left or right lr columns. With lr 24 on a 1536-wide image, that is columns
        // 0–23 and 1512–1535.
        const bool rowInMargin = y < tb || y >= image.height() - tb;
        for (int x = 0; x < image.width(); ++x) {
            if ((rowInMargin || x < lr || x >= image.width() - lr) && qAlpha(line[x]) != 0)
                ++found;
        }
    }
    return found;
}

// Unites a 1x1 rectangle for every pixel that is not fully transparent, giving the smallest
// rectangle that holds them all. A fully transparent image gives a null QRect, which
// iconContentStaysInsideItsBounds rejects as empty.
QRect contentBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

QImage loadArgb(const QString &path)
{
    // Conversion to ARGB32 makes each scan line an array of QRgb, which the casts in the helpers
    // above rely on. A file that cannot be read gives a null image, for which those helpers find
    // nothing.
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

QString fontPath()
{
    return QStringLiteral(":/data/Res/UI_QUARRYGATE/TAHOMABD.TTF");
}

} // namespace

class ResourcesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listingHoldsExactlyTheCollection();
    void filesAreStoredUncompressed_data();
    void filesAreStoredUncompressed();
    void picturesHaveSizeAndTransparentCorners_data();
    void picturesHaveSizeAndTransparentCorners();
    void backgroundOutline();
    void iconContentStaysInsideItsBounds();
    void fontDeclaresTahomaBold();
    void fontCoversProgramTexts_data();
    void fontCoversProgramTexts();
    void missingPicturesLoadAsNull_data();
    void missingPicturesLoadAsNull();
};

void ResourcesTest::listingHoldsExactlyTheCollection()
{
    const QStringList expected {
        QStringLiteral(":/data/"),
        QStringLiteral(":/data/Res/"),
        QStringLiteral(":/data/Res/UI_QUARRYGATE/"),
        QStringLiteral(":/data/Res/UI_QUARRYGATE/TAHOMABD.TTF"),
        QStringLiteral(":/theme/"),
        QStringLiteral(":/theme/icon.png"),
        QStringLiteral(":/velmora_tessaly/"),
        QStringLiteral(":/velmora_tessaly/background-v1.png"),
    };
    // Both lists are sorted and mark directories with '/', so any added, removed or renamed
    // resource shows up as a mismatch.
    QCOMPARE(ownEntries(), expected);
}

void ResourcesTest::filesAreStoredUncompressed_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("font") << fontPath();
    QTest::newRow("background") << QStringLiteral(":/velmora_tessaly/background-v1.png");
    QTest::newRow("icon") << QStringLiteral(":/theme/icon.png");
}

void ResourcesTest::filesAreStoredUncompressed()
{
    QFETCH(QString, path);
    const QResource resource(path);
    QVERIFY(resource.isValid());
    // The resource must be stored raw, and the next check requires more than 1000 bytes, so an
    // empty or placeholder file fails.
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
    QVERIFY(resource.size() > 1000);
}

void ResourcesTest::picturesHaveSizeAndTransparentCorners_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("background") << QStringLiteral(":/velmora_tessaly/background-v1.png") << QSize(1536, 1024);
    QTest::newRow("icon") << QStringLiteral(":/theme/icon.png") << QSize(256, 256);
}

void ResourcesTest::picturesHaveSizeAndTransparentCorners()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QImage raw(path);
    QVERIFY(!raw.isNull());
    QCOMPARE(raw.size(), size);
    QVERIFY(raw.hasAlphaChannel());
    const QImage image = raw.convertToFormat(QImage::Format_ARGB32);
    // The last valid index is the size minus one. For the 1536x1024 background the corners checked
    // are (0,0), (1535,0), (0,1023) and (1535,1023).
    const int right = size.width() - 1;
    const int bottom = size.height() - 1;
    for (const QPoint corner : { QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom) })
        QCOMPARE(qAlpha(image.pixel(corner)), 0);
}

void ResourcesTest::backgroundOutline()
{
    const QImage image = loadArgb(QStringLiteral(":/velmora_tessaly/background-v1.png"));
    // Nothing may show in the outer 24 columns on each side or the outer 16 rows at top and
    // bottom.
    QCOMPARE(opaqueMarginPixels(image, 24, 16), 0);
    // The outline reaches close to the margins: something is visible just inside them.
    QVERIFY(opaqueMarginPixels(image, 40, 40) > 0);

    const AlphaCount count = countAlpha(image);
    // Between 15 and 25 percent of all pixels must be fully transparent.
    const double transparent = double(count.transparent) / count.total;
    QVERIFY2(transparent > 0.15 && transparent < 0.25, qPrintable(QString::number(transparent)));
    // The visible body is almost opaque throughout; only its soft edge is partly transparent.
    const double body = double(count.nearlyOpaque) / (count.total - count.transparent);
    QVERIFY2(body > 0.9, qPrintable(QString::number(body)));
    // At least one pixel must be neither transparent nor at 253, so the partly transparent soft
    // edge really exists.
    QVERIFY(count.nearlyOpaque + count.transparent < count.total);
    // The middle of the window, behind the controls, is part of the body.
    QCOMPARE(qAlpha(image.pixel(768, 600)), 253);
}

void ResourcesTest::iconContentStaysInsideItsBounds()
{
    const QRect bounds = contentBounds(loadArgb(QStringLiteral(":/theme/icon.png")));
    QVERIFY(!bounds.isEmpty());
    // A QRect built from two points includes both corners, so the content must lie within x 7–248
    // and y 5–251 inclusive.
    QVERIFY2(QRect(QPoint(7, 5), QPoint(248, 251)).contains(bounds),
        qPrintable(QStringLiteral("%1,%2 %3x%4")
                       .arg(bounds.x())
                       .arg(bounds.y())
                       .arg(bounds.width())
                       .arg(bounds.height())));
    // An emblem, not a speck: it fills most of the allowed area.
    QVERIFY(bounds.width() > 200 && bounds.height() > 200);
}

void ResourcesTest::fontDeclaresTahomaBold()
{
    const int id = QFontDatabase::addApplicationFont(fontPath());
    QVERIFY(id >= 0);
    QVERIFY(QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Tahoma")));
    QFontDatabase database;
    QVERIFY(database.styles(QStringLiteral("Tahoma")).contains(QStringLiteral("Bold")));
    QVERIFY(database.bold(QStringLiteral("Tahoma"), QStringLiteral("Bold")));
    QCOMPARE(database.weight(QStringLiteral("Tahoma"), QStringLiteral("Bold")), int(QFont::Bold));
    // Removing the font again leaves the application's font database as this function found it.
    QVERIFY(QFontDatabase::removeApplicationFont(id));
}

void ResourcesTest::fontCoversProgramTexts_data()
{
    QTest::addColumn<QString>("text");
    const QStringList texts {
        QStringLiteral("Dừng Lại"),
        QStringLiteral("Chạy Lại"),
        QStringLiteral("Sẵn sàng kiểm tra cập nhật"),
        QStringLiteral("CỬA SỔ GAME LỚN"),
        QStringLiteral("Đang kết nối máy chủ cập nhật…"),
        QStringLiteral("×"),
        QStringLiteral("−"),
        QStringLiteral("—"),
        QStringLiteral("·"),
        QStringLiteral("0123456789 %()[]/:;,.!?-+"),
    };
    for (const QString &text : texts)
        QTest::newRow(qPrintable(text)) << text;

    // Every Vietnamese vowel and đ with each tone mark (and none), both cases.
    const QStringList letters { QStringLiteral("aăâeêioôơuưy"), QStringLiteral("AĂÂEÊIOÔƠUƯY") };
    // Besides no mark, these are the combining grave, acute, tilde, hook above and dot below.
    const QStringList marks { QString(), QStringLiteral("\u0300"), QStringLiteral("\u0301"),
        QStringLiteral("\u0303"), QStringLiteral("\u0309"), QStringLiteral("\u0323") };
    for (const QString &set : letters) {
        QString composed;
        for (const QChar letter : set) {
            for (const QString &mark : marks)
                composed += QString(QString(letter) + mark).normalized(QString::NormalizationForm_C);
        }
        // NFC turns each letter and mark into a single code unit. A pair left decomposed would
        // make the string longer than 12 × 6 = 72 units.
        QCOMPARE(composed.size(), set.size() * marks.size()); // all precomposed
        // đ and Đ have no tone forms, so each is added once to both rows.
        QTest::newRow(qPrintable(set)) << composed + QStringLiteral("đĐ");
    }
}

void ResourcesTest::fontCoversProgramTexts()
{
    QFETCH(QString, text);
    QFile file(fontPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The QRawFont is built from the file's own bytes, so the check depends only on this file and
    // not on any Tahoma the system provides.
    const QRawFont font(file.readAll(), 12);
    QVERIFY(font.isValid());
    // This loop goes over UTF-16 code units. Every character tested lies in the Basic Multilingual
    // Plane, so each one is a single unit.
    for (const QChar ch : text)
        QVERIFY2(font.supportsCharacter(ch),
            qPrintable(QStringLiteral("U+%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'))));
}

void ResourcesTest::missingPicturesLoadAsNull_data()
{
    QTest::addColumn<QString>("path");
    // Names below the font's folder that must not exist as resources; each one becomes its own
    // row.
    for (const char *name : { "tia1.png", "tia2.png", "banquyen.png", "since.png" })
        QTest::newRow(name) << QStringLiteral(":/data/Res/UI_QUARRYGATE/") + QLatin1String(name);
}

void ResourcesTest::missingPicturesLoadAsNull()
{
    QFETCH(QString, path);
    // Both the image loader and QFile must fail to find the path.
    QVERIFY(QImage(path).isNull());
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(ResourcesTest)
#include "tst_resources.moc"
