// The whole launcher window at one fixed moment of its animation, against a reference picture:
// colours, positions and layout of every part at once. The frame's painting is a function of the
// time alone, so the frame is painted at that time and the window's controls over it, as a paint
// of the window lays them. The simulated update is held at fixed values, and the window is never
// shown, so no pointer or focus changes how a control looks. The text is drawn in the fonts that
// tools/test lets the tests see.
//
// When the look changes on purpose, renew the picture with tools/renew-reference and look at it
// before committing it.

#include "launcher/assembly.h"
#include "launcher/demowindow.h"
#include "launcher/velmoraframe.h"
#include "testsupport.h"
#include "ui_updater.h"

#include <QFontDatabase>
#include <QPainter>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

namespace {

const QString referencePath = QStringLiteral(VELMORA_REFERENCE_DIR "/launcher-window.png");
// 1.75 s: the glow between its extremes, sparks on their way up and the ember lit.
const double animationTime = 1.75;
// The picture comes out the same to the bit in every build here, and with Qt's SIMD paths
// switched off a channel moves by one at most: a pixel counts as changed only beyond a few steps,
// and a handful of such pixels is still the same look. A control moved by one pixel changes
// thousands along its edges, a spark drawn in another colour over a hundred.
const int channelTolerance = 3;
const int changedPixelsAllowed = 16;

int channelDifference(QRgb a, QRgb b)
{
    return qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
        qMax(qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))));
}

} // namespace

class ReferenceTest : public QObject
{
    Q_OBJECT

    DemoWindow *window = nullptr;
    Ui::Updater ui;

    // The frame at `t` seconds, then the window's controls over it.
    QImage paintAt(double t)
    {
        // By name: the class has no meta-object of its own, so findChild alone takes any widget.
        auto *frame = window->findChild<VelmoraFrame *>(QStringLiteral("velmoraAnimatedFrame"));
        if (!frame)
            return QImage();
        QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.save();
        painter.translate(frame->mapTo(window, QPoint()));
        frame->paintAt(painter, t);
        painter.restore();
        frame->hide();
        window->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        frame->show();
        painter.end();
        return image.convertToFormat(QImage::Format_ARGB32);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(
            QFontDatabase::addApplicationFont(QStringLiteral(":/data/Res/UI_QUARRYGATE/TAHOMABD.TTF")) >= 0);
        window = new DemoWindow;
        assembleLauncher(window, &ui);
        // The simulated update held still at a fixed point.
        TestSupport::holdDemoProgress(window);
        QTRY_VERIFY(ui.webView->page()->mainFrame()->toPlainText().contains(QStringLiteral("Velmora")));
        ui.lblUpdateMsg1->setText(QStringLiteral("Đang tải gói cập nhật · 72%"));
        ui.lblUpdateMsg2->setText(QStringLiteral("Đang kiểm tra tập tin · 36%"));
        ui.downloadProgress_Total->setValue(72);
        ui.downloadProgress_Current->setValue(36);
    }

    void cleanupTestCase() { delete window; }

    void launcherWindow()
    {
        const QImage actual = paintAt(animationTime);
        QVERIFY(!actual.isNull());
        QCOMPARE(actual.size(), QSize(960, 640));

        if (qEnvironmentVariableIsSet("VELMORA_RENEW_REFERENCE")) {
            QVERIFY(actual.save(referencePath));
            qInfo("Renewed %s", qPrintable(referencePath));
            return;
        }
        const QImage reference = QImage(referencePath).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!reference.isNull(), qPrintable(referencePath + QStringLiteral(" cannot be read")));
        QCOMPARE(reference.size(), actual.size());

        // Every changed pixel is marked in the difference picture, which is kept for a look.
        QImage difference(actual.size(), QImage::Format_ARGB32);
        difference.fill(Qt::transparent);
        int changed = 0;
        int worst = 0;
        for (int y = 0; y < actual.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
            const auto *r = reinterpret_cast<const QRgb *>(reference.constScanLine(y));
            for (int x = 0; x < actual.width(); ++x) {
                const int d = channelDifference(a[x], r[x]);
                worst = qMax(worst, d);
                if (d > channelTolerance) {
                    ++changed;
                    difference.setPixel(x, y, qRgba(255, 0, 255, 255));
                }
            }
        }
        qInfo("%d pixels differ by more than %d; the largest difference is %d", changed, channelTolerance,
            worst);
        if (changed > changedPixelsAllowed) {
            const QString kept = QDir::current().filePath(QStringLiteral("launcher-window-actual.png"));
            actual.save(kept);
            difference.save(QDir::current().filePath(QStringLiteral("launcher-window-difference.png")));
            qWarning("The picture is kept as %s", qPrintable(kept));
        }
        QVERIFY2(
            changed <= changedPixelsAllowed, qPrintable(QStringLiteral("%1 pixels changed").arg(changed)));
    }
};

QTEST_MAIN(ReferenceTest)
#include "tst_reference.moc"
