// The animated background: its arithmetic, and the frame inside a real window.

#include "launcher/assembly.h"
#include "launcher/demowindow.h"
#include "launcher/frameeffects.h"
#include "launcher/velmoraframe.h"
#include "ui_updater.h"

#include <QAbstractButton>
#include <QPainter>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>
#include <cmath>

namespace {

constexpr double halfPi = 1.5707963267948966;

// Counts the paints a widget receives and gathers the area they repaint.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    QRegion area;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            area += static_cast<QPaintEvent *>(event)->region();
        }
        return false;
    }
};

// The frame exactly as the launcher creates it, in a window of `size`.
struct LauncherFrame
{
    QWidget window;
    VelmoraFrame *frame = nullptr;

    explicit LauncherFrame(const QSize &size)
    {
        window.resize(size);
        createAnimatedFrame(new QWidget(&window));
        // By name: without a meta-object of its own, the frame's cast would take any widget.
        frame = window.findChild<VelmoraFrame *>(QStringLiteral("velmoraAnimatedFrame"));
    }
};

// Where the point `effect` of effect space lands on a frame `scale` times the design size.
QPointF effectToFrame(const QPointF &effect, double scale)
{
    return scale * (QPointF(24, 16) + 0.96875 * effect);
}

// The colour of a radial gradient at `fraction` of its radius: Qt interpolates between the
// stops in premultiplied form, so a stop's colour counts as much as its alpha.
QVector<double> gradientAt(const QGradientStops &stops, double fraction)
{
    int next = 1;
    while (next < stops.size() - 1 && stops[next].first < fraction)
        ++next;
    const QGradientStop &a = stops[next - 1];
    const QGradientStop &b = stops[next];
    const double u = qBound(0.0, (fraction - a.first) / (b.first - a.first), 1.0);
    const double alpha = (1 - u) * a.second.alphaF() + u * b.second.alphaF();
    QVector<double> rgba;
    for (const auto channel : { &QColor::redF, &QColor::greenF, &QColor::blueF }) {
        const double premultiplied = (1 - u) * (a.second.*channel)() * a.second.alphaF()
            + u * (b.second.*channel)() * b.second.alphaF();
        rgba << 255 * premultiplied / alpha;
    }
    return rgba << 255 * alpha;
}

// The straight colour of the pixel at `point` against the one expected; the colour channels of a
// faint pixel carry the rounding of its premultiplied form, so they get a wider margin.
bool colourNear(const QImage &image, const QPointF &point, const QVector<double> &expected, QString *seen)
{
    const QColor colour = QColor::fromRgba(qUnpremultiply(image.pixel(point.toPoint())));
    const QVector<double> actual { double(colour.red()), double(colour.green()), double(colour.blue()),
        double(colour.alpha()) };
    const double margin = 2 + 255 / qMax(expected[3], 1.0);
    *seen = QStringLiteral("(%1, %2, %3, %4) at (%5, %6), expected (%7, %8, %9, %10)")
                .arg(actual[0])
                .arg(actual[1])
                .arg(actual[2])
                .arg(actual[3])
                .arg(point.x())
                .arg(point.y())
                .arg(expected[0], 0, 'f', 1)
                .arg(expected[1], 0, 'f', 1)
                .arg(expected[2], 0, 'f', 1)
                .arg(expected[3], 0, 'f', 1);
    for (int i = 0; i < 3; ++i) {
        if (qAbs(actual[i] - expected[i]) > margin)
            return false;
    }
    return qAbs(actual[3] - expected[3]) <= 2;
}

} // namespace

class FrameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pulse_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("pulse");
        QTest::addColumn<double>("glowRadius");
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("glowMiddleAlpha");
        QTest::addColumn<int>("emberInnerAlpha");

        // −32.5 truncates toward zero to −32; the floor would give −33.
        QTest::newRow("t = 0") << 0.0 << 0.5 << 28.0 << -32 << 132 << 97;
        QTest::newRow("t = 1") << 1.0 << 0.93160468 << 31.45283744 << -60 << 160 << 125;
        QTest::newRow("pulse 1") << halfPi / 2.1 << 1.0 << 32.0 << -65 << 165 << 130;
        QTest::newRow("pulse 0") << 3 * halfPi / 2.1 << 0.0 << 24.0 << 0 << 100 << 65;
    }

    void pulse()
    {
        QFETCH(double, t);
        QFETCH(double, pulse);
        QFETCH(double, glowRadius);
        QFETCH(int, k);
        QFETCH(int, glowMiddleAlpha);
        QFETCH(int, emberInnerAlpha);
        const FrameEffects::Pulse values = FrameEffects::pulseAt(t);
        QVERIFY2(std::abs(values.pulse - pulse) < 1e-6, qPrintable(QString::number(values.pulse, 'g', 12)));
        QVERIFY(std::abs(values.glowRadius - glowRadius) < 1e-6);
        QCOMPARE(values.k, k);
        QCOMPARE(values.glowMiddleAlpha, glowMiddleAlpha);
        QCOMPARE(values.emberInnerAlpha, emberInnerAlpha);
    }

    void sparks_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("t");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<double>("rx");
        QTest::addColumn<double>("ry");

        // Positions and alphas worked out by hand from the animation's formulas.
        QTest::newRow("spark 0, t = 0") << 0 << 0.0 << QPointF(510, 275) << 90 << 1.0 << 1.8;
        QTest::newRow("spark 1, t = 0") << 1 << 0.0 << QPointF(560.5732388633, 249.655) << 127 << 1.5 << 2.8;
        QTest::newRow("spark 2, t = 0") << 2 << 0.0 << QPointF(604.1836768414, 224.31) << 130 << 2.0 << 3.8;
        QTest::newRow("spark 3, t = 0") << 3 << 0.0 << QPointF(640.2700800725, 198.965) << 96 << 1.0 << 1.8;
        // Phase 1.096: the whole rise is dropped and the spark is near the bottom again.
        QTest::newRow("spark 8, t = 0") << 8 << 0.0 << QPointF(862.9042242196, 257.24) << 134 << 2.0 << 3.8;
        QTest::newRow("spark 0, t = 1") << 0 << 1.0 << QPointF(517.5732388633, 252.8) << 134 << 1.0 << 1.8;
    }

    void sparks()
    {
        QFETCH(int, index);
        QFETCH(double, t);
        QFETCH(QPointF, centre);
        QFETCH(int, alpha);
        QFETCH(double, rx);
        QFETCH(double, ry);
        const FrameEffects::Spark spark = FrameEffects::sparkAt(index, t);
        QVERIFY2(
            std::abs(spark.centre.x() - centre.x()) < 1e-8 && std::abs(spark.centre.y() - centre.y()) < 1e-8,
            qPrintable(QStringLiteral("(%1, %2)")
                           .arg(spark.centre.x(), 0, 'f', 6)
                           .arg(spark.centre.y(), 0, 'f', 6)));
        QCOMPARE(spark.alpha, alpha);
        QCOMPARE(spark.rx, rx);
        QCOMPARE(spark.ry, ry);
    }

    void sparkBases()
    {
        const QVector<int> expected { 510, 553, 596, 639, 682, 725, 768, 811, 854, 897, 940, 983, 1026, 1069,
            1112, 1155, 1198, 1241, 1284, 537, 580, 623 };
        QCOMPARE(expected.size(), FrameEffects::sparkCount);
        for (int i = 0; i < FrameEffects::sparkCount; ++i)
            QCOMPARE(FrameEffects::sparkBaseX(i), expected.at(i));
    }

    void sparksStayInTheirBand()
    {
        for (double t = 0; t < 60; t += 0.37) {
            for (int i = 0; i < FrameEffects::sparkCount; ++i) {
                const FrameEffects::Spark spark = FrameEffects::sparkAt(i, t);
                QVERIFY(spark.centre.y() > 90 && spark.centre.y() <= 275);
                QVERIFY(spark.alpha >= 45 && spark.alpha <= 135);
            }
        }
    }

    void frameInWindow()
    {
        DemoWindow window;
        Ui::Updater ui;
        assembleLauncher(&window, &ui);
        auto *frame = window.findChild<VelmoraFrame *>(QStringLiteral("velmoraAnimatedFrame"));
        QVERIFY(frame);
        QCOMPARE(frame->parentWidget(), ui.centralWidget);
        QVERIFY(frame->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(frame->geometry(), QRect(0, 0, 960, 640));
        QCOMPARE(ui.centralWidget->size(), window.size());
        // Lowest in the stacking order: first among the central widget's children.
        QCOMPARE(ui.centralWidget->children().constFirst(), frame);
        QCOMPARE(ui.centralWidget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 25);
        QWebFrame *news = ui.webView->page()->mainFrame();
        QCOMPARE(news->scrollBarPolicy(Qt::Vertical), Qt::ScrollBarAlwaysOff);
        QCOMPARE(news->scrollBarPolicy(Qt::Horizontal), Qt::ScrollBarAlwaysOff);

        // Hidden: the frame asks for no paint.
        PaintCounter counter;
        frame->installEventFilter(&counter);
        QTest::qWait(300);
        QCOMPARE(counter.paints, 0);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(counter.paints >= 3);

        // A press over the bare background reaches the central widget and drags the window.
        const QPoint before = window.pos();
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 40));
        QTest::mouseMove(window.windowHandle(), QPoint(330, 60));
        // The window has moved with the cursor, which is back over its grabbed point.
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 40));
        QCOMPARE(window.pos(), before + QPoint(30, 20));

        // Two pictures 650 ms apart differ, and the margin stays see-through.
        const QImage first = window.grab().toImage();
        QTest::qWait(650);
        const QImage second = window.grab().toImage();
        QCOMPARE(first.size(), QSize(960, 640));
        QVERIFY(first != second);
        for (const QImage &image : { first, second }) {
            for (const QPoint &corner : { QPoint(0, 0), QPoint(959, 0), QPoint(0, 639), QPoint(959, 639) })
                QCOMPARE(qAlpha(image.pixel(corner)), 0);
        }

        // With the update cycle paused only the frame's own timer asks for paints...
        ui.btnStartStop->click();
        QTest::qWait(100);
        counter.paints = 0;
        counter.area = QRegion();
        QTest::qWait(400);
        QVERIFY2(counter.paints >= 5, qPrintable(QString::number(counter.paints)));
        // ...for all of the area the effects can reach and no more (repaintAreaHoldsEveryMovingPixel
        // shows that this area holds every pixel they change)...
        // A button may repaint its own rectangle meanwhile: its focus look follows the window's
        // activation, which other programs' windows on a shared display can change.
        QRegion buttons;
        for (const QAbstractButton *button : ui.centralWidget->findChildren<QAbstractButton *>())
            buttons += QRect(button->mapTo(ui.centralWidget, QPoint()), button->size());
        const QRegion effects = VelmoraFrame::effectsArea(frame->size(), QPointF(1248.0, 174.0));
        QCOMPARE(counter.area.subtracted(buttons), effects.subtracted(buttons));
        QVERIFY((effects - counter.area).isEmpty()); // every effect pixel, under a button too
        // ...and it stops asking while the window is minimised, though it keeps running.
        window.setWindowState(Qt::WindowMinimized);
        QVERIFY(window.isMinimized());
        // A paint already queued when the state changed may still arrive on a loaded machine;
        // a frame that keeps painting shows paints in every quiet window, not just the first.
        int paintsInQuietWindow = -1;
        for (int attempt = 0; attempt < 3 && paintsInQuietWindow != 0; ++attempt) {
            QTest::qWait(100);
            counter.paints = 0;
            QTest::qWait(400);
            paintsInQuietWindow = counter.paints;
        }
        QCOMPARE(paintsInQuietWindow, 0);
        window.setWindowState(Qt::WindowNoState);
        QTRY_VERIFY(counter.paints >= 3);
    }

    void cachedPictureMatchesDirectPaint_data()
    {
        QTest::addColumn<QVector<QSize>>("sizes");
        QTest::addColumn<QVector<qreal>>("ratios");

        const QSize window(960, 640);
        QTest::newRow("ratio 1") << QVector<QSize> { window } << QVector<qreal> { 1.0 };
        QTest::newRow("ratio 2") << QVector<QSize> { window } << QVector<qreal> { 2.0 };
        // The picture stretched for one ratio or size is no good for another.
        QTest::newRow("ratio 1, 2, 1") << QVector<QSize> { window } << QVector<qreal> { 1.0, 2.0, 1.0 };
        QTest::newRow("resized at ratio 2")
            << QVector<QSize> { window, QSize(777, 513) } << QVector<qreal> { 2.0 };
    }

    void cachedPictureMatchesDirectPaint()
    {
        QFETCH(QVector<QSize>, sizes);
        QFETCH(QVector<qreal>, ratios);
        QWidget parent;
        parent.resize(sizes.constFirst());
        const QString path = QStringLiteral(":/velmora_tessaly/background-v1.png");
        VelmoraFrame frame(&parent, path, QPointF(1248.0, 174.0), QColor(QStringLiteral("#efc778")));

        for (const QSize &size : sizes) {
            frame.resize(size);
            for (qreal ratio : ratios) {
                QImage cached(size * ratio, QImage::Format_ARGB32_Premultiplied);
                cached.setDevicePixelRatio(ratio);
                QImage direct = cached;
                for (double t : { 0.0, 1.0, 7.3 }) {
                    cached.fill(Qt::transparent);
                    direct.fill(Qt::transparent);
                    QPainter cachedPainter(&cached);
                    frame.paintAt(cachedPainter, t);
                    cachedPainter.end();
                    QPainter directPainter(&direct);
                    VelmoraFrame::paintPicture(directPainter, frame.size(), QPixmap(path));
                    frame.paintEffects(directPainter, t);
                    directPainter.end();
                    QVERIFY2(cached == direct,
                        qPrintable(QStringLiteral("%1 × %2 at ratio %3, t = %4")
                                       .arg(size.width())
                                       .arg(size.height())
                                       .arg(ratio)
                                       .arg(t)));
                }
            }
        }
    }

    void repaintAreaHoldsEveryMovingPixel()
    {
        // The frame repaints only this area on its timer: a pixel outside it that ever changed
        // would stay stale on screen.
        QWidget parent;
        parent.resize(960, 640);
        const QPointF glowCentre(1248.0, 174.0);
        VelmoraFrame frame(&parent, QStringLiteral(":/velmora_tessaly/background-v1.png"), glowCentre,
            QColor(QStringLiteral("#efc778")));
        const QRegion area = VelmoraFrame::effectsArea(frame.size(), glowCentre);
        QVERIFY(!area.isEmpty());
        QVERIFY(area.boundingRect().width() < 600 && area.boundingRect().height() < 600);

        const auto paintAt = [&frame](double t) {
            QImage image(frame.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            frame.paintAt(painter, t);
            return image;
        };
        QImage outside(frame.size(), QImage::Format_ARGB32_Premultiplied);
        outside.fill(Qt::white);
        {
            QPainter painter(&outside);
            painter.setClipRegion(area);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(outside.rect(), Qt::transparent);
        }
        const QImage still = paintAt(0.0);
        // Every spark passes through its whole rise and sway within the first minute.
        for (double t = 0.02; t < 60.0; t += 0.173) {
            const QImage moving = paintAt(t);
            for (int y = 0; y < still.height(); ++y) {
                const auto *mask = reinterpret_cast<const QRgb *>(outside.constScanLine(y));
                const auto *a = reinterpret_cast<const QRgb *>(still.constScanLine(y));
                const auto *b = reinterpret_cast<const QRgb *>(moving.constScanLine(y));
                for (int x = 0; x < still.width(); ++x) {
                    if (mask[x] && a[x] != b[x])
                        QFAIL(qPrintable(
                            QStringLiteral("pixel (%1, %2) changed at t = %3").arg(x).arg(y).arg(t)));
                }
            }
        }
    }

    void launcherFrameShowsItsPicture()
    {
        // Wherever the effects never reach, the launcher's frame shows its background picture
        // stretched over the window.
        const QPixmap picture(QStringLiteral(":/velmora_tessaly/background-v1.png"));
        QCOMPARE(picture.size(), QSize(1536, 1024));
        const QSize size(960, 640);
        LauncherFrame launcher(size);
        QVERIFY(launcher.frame);
        QImage painted(size, QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        QImage expected = painted;
        launcher.frame->render(&painted, QPoint(), QRegion(), QWidget::RenderFlags());
        QPainter picturePainter(&expected);
        VelmoraFrame::paintPicture(picturePainter, size, picture);
        picturePainter.end();

        const QRegion effects = VelmoraFrame::effectsArea(size, QPointF(1248.0, 174.0));
        for (QImage *image : { &painted, &expected }) {
            QPainter painter(image);
            painter.setClipRegion(effects);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(image->rect(), Qt::transparent);
        }
        QPoint firstDifference(-1, -1);
        for (int y = 0; y < size.height() && firstDifference.x() < 0; ++y) {
            for (int x = 0; x < size.width() && firstDifference.x() < 0; ++x) {
                if (painted.pixel(x, y) != expected.pixel(x, y))
                    firstDifference = QPoint(x, y);
            }
        }
        QVERIFY2(firstDifference.x() < 0,
            qPrintable(QStringLiteral("(%1, %2) is #%3, the picture has #%4")
                           .arg(firstDifference.x())
                           .arg(firstDifference.y())
                           .arg(painted.pixel(firstDifference), 8, 16, QLatin1Char('0'))
                           .arg(expected.pixel(firstDifference), 8, 16, QLatin1Char('0'))));
    }

    void effectColours_data()
    {
        QTest::addColumn<double>("t");
        // Times at which every spark stands apart from the others and from the glow.
        QTest::newRow("t = 0, pulse 0.5") << 0.0;
        QTest::newRow("t = 2.5, pulse low") << 2.5;
        QTest::newRow("t = 6.75, pulse high") << 6.75;
    }

    void effectColours()
    {
        // Read on the pixels of the launcher's own frame: the glow's stops, the sparks in the
        // accent colour with their own alpha, the ember's stops. Twice the design size, so that
        // even the smallest spark covers the pixel under its centre.
        QFETCH(double, t);
        const double scale = 2.0;
        LauncherFrame launcher(QSize(1536, 1024) * scale);
        QVERIFY(launcher.frame);
        QImage image(launcher.frame->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        launcher.frame->paintEffects(painter, t);
        painter.end();
        const FrameEffects::Pulse pulse = FrameEffects::pulseAt(t);
        QString seen;

        // Samples on the gradients' centres and along their horizontal radius, at the centre
        // of the pixel that holds the point.
        const auto sampleGradient = [&](const QPointF &centre, double radius, const QGradientStops &stops) {
            for (double fraction : { 0.0, 0.12, 0.5 }) {
                const QPointF pixel = effectToFrame(centre - QPointF(fraction * radius, 0), scale).toPoint();
                const QPointF pixelCentre = pixel + QPointF(0.5, 0.5);
                const QPointF inEffect = (pixelCentre / scale - QPointF(24, 16)) / 0.96875;
                const double at = QLineF(centre, inEffect).length() / radius;
                if (!colourNear(image, pixel, gradientAt(stops, at), &seen))
                    return false;
            }
            return true;
        };
        const QPointF glowCentre(1248.0, 174.0);
        QVERIFY2(
            sampleGradient(glowCentre, pulse.glowRadius,
                { { 0.0, QColor(255, 215, 104, 190) }, { 0.23, QColor(255, 58, 16, pulse.glowMiddleAlpha) },
                    { 1.0, QColor(240, 20, 0, 0) } }),
            qPrintable(QStringLiteral("glow: ") + seen));
        QVERIFY2(sampleGradient(QPointF(778.0, 927.0), 22.0,
                     { { 0.0, QColor(255, 60, 35, pulse.emberInnerAlpha) }, { 1.0, QColor(255, 10, 5, 0) } }),
            qPrintable(QStringLiteral("ember: ") + seen));

        for (int i = 0; i < FrameEffects::sparkCount; ++i) {
            const FrameEffects::Spark spark = FrameEffects::sparkAt(i, t);
            // Alone at its centre: no other spark and none of the glow there.
            bool alone = QLineF(spark.centre, glowCentre).length() > pulse.glowRadius + 1;
            for (int other = 0; other < FrameEffects::sparkCount; ++other) {
                const FrameEffects::Spark next = FrameEffects::sparkAt(other, t);
                const QPointF reach(next.rx + 1, next.ry + 1);
                alone = alone
                    && (other == i
                        || !QRectF(next.centre - reach, next.centre + reach).contains(spark.centre));
            }
            QVERIFY2(alone, qPrintable(QStringLiteral("spark %1 is not alone at t = %2").arg(i).arg(t)));
            const QPointF pixel = effectToFrame(spark.centre, scale);
            QVERIFY2(colourNear(image, QPointF(std::floor(pixel.x()), std::floor(pixel.y())),
                         { 239, 199, 120, double(spark.alpha) }, &seen),
                qPrintable(QStringLiteral("spark %1: ").arg(i) + seen));
        }
    }

    void missingPicturePaintsEffectsOnly()
    {
        QWidget parent;
        parent.resize(960, 640);
        VelmoraFrame frame(&parent, QStringLiteral(":/no/such/picture.png"), QPointF(1248.0, 174.0),
            QColor(QStringLiteral("#efc778")));
        QImage image(frame.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        frame.paintAt(painter, 0.0);
        painter.end();
        QCOMPARE(qAlpha(image.pixel(10, 10)), 0);
        QCOMPARE(qAlpha(image.pixel(480, 320)), 0);
        // The glow's centre (770.6, 115.4) and the ember's (486.1, 571.3) in frame pixels.
        QVERIFY(qAlpha(image.pixel(770, 115)) > 100);
        QVERIFY(qAlpha(image.pixel(486, 571)) > 40);
        // Spark 0 at t = 0 sits at effect point (510, 275).
        QVERIFY(qAlpha(image.pixel(QPointF(15 + 0.60546875 * 510, 10 + 0.60546875 * 275).toPoint())) > 0);
    }
};

QTEST_MAIN(FrameTest)
#include "tst_frame.moc"
