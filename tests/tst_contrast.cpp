// Legibility of the launcher's texts on the picture it really shows: for every visible text
// control, the luminance contrast of its lettering against the picture under it, plain and
// with the hover/focus fill that its sheet paints.

#include "launcher/assembly.h"
#include "launcher/demowindow.h"
#include "launcher/imageconversion.h"
#include "testsupport.h"
#include "ui_updater.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QLabel>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// Large-enough text still needs 3:1; every text of the window is held to the stricter 4.5:1.
constexpr double minimumContrast = 4.5;

double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance as the web's accessibility guidelines define it.
double luminance(const QColor &colour)
{
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour behind the text: the median of each channel over the area, robust to the
// decoration and the few sparks of the animation that may cross it.
QColor medianColour(const QImage &image, const QRect &area)
{
    std::vector<int> channels[3];
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            channels[0].push_back(qRed(pixel));
            channels[1].push_back(qGreen(pixel));
            channels[2].push_back(qBlue(pixel));
        }
    }
    int median[3];
    for (int i = 0; i < 3; ++i) {
        auto middle = channels[i].begin() + channels[i].size() / 2;
        std::nth_element(channels[i].begin(), middle, channels[i].end());
        median[i] = *middle;
    }
    return QColor(median[0], median[1], median[2]);
}

// The text's own colour: where the lettering changes the picture most, a glyph covers the
// pixel fully and shows its colour unmixed.
QColor letteringColour(const QImage &withText, const QImage &withoutText, const QRect &area)
{
    int strongest = -1;
    QRgb colour = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb a = withText.pixel(x, y);
            const QRgb b = withoutText.pixel(x, y);
            const int change
                = qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
            if (change > strongest) {
                strongest = change;
                colour = a;
            }
        }
    }
    return QColor(colour);
}

} // namespace

class ContrastTest : public QObject
{
    Q_OBJECT

    DemoWindow *window = nullptr;
    Ui::Updater ui;

    // The visible controls with text. The buttons' sheets paint a light fill and a gold border
    // on hover and focus; the radio buttons' turn their text white; a news link gets a tinted
    // background. The status lines have no hover look.
    const QStringList withHover { QStringLiteral("btnStartGame"), QStringLiteral("btnStartStop"),
        QStringLiteral("btnBatAuto"), QStringLiteral("btnOpenConfigDlg"), QStringLiteral("btnOpenAutoPK"),
        QStringLiteral("btnExit"), QStringLiteral("btnHide"), QStringLiteral("rbtnResolution1024"),
        QStringLiteral("rbtnResolution800"), QStringLiteral("webView") };
    const QStringList withoutHover { QStringLiteral("lblUpdateMsg1"), QStringLiteral("lblUpdateMsg2") };

    QWebFrame *newsFrame() { return ui.webView->page()->mainFrame(); }

    QImage grabWindow() { return convertOnThisThread(window->grab().toImage(), QImage::Format_ARGB32); }

    // The pointer over `point` of the widget, or gone from it. Buttons with a hover rule track
    // the mouse and light up only once a move has reached them; the news page keeps its own
    // hover state from the moves it is sent.
    static void hover(QWidget *widget, const QPoint &point, bool on)
    {
        widget->setAttribute(Qt::WA_UnderMouse, on);
        QMouseEvent move(
            QEvent::MouseMove, on ? point : QPoint(-1, -1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    // Takes the control's text away, or gives it back.
    void showText(QWidget *widget, bool shown)
    {
        if (widget == ui.webView) {
            // The user sheet decides the text colour with !important; the fill colour of text
            // overrides it without touching backgrounds and borders.
            newsFrame()->evaluateJavaScript(shown
                    ? QStringLiteral("document.body.style.removeProperty('-webkit-text-fill-color')")
                    : QStringLiteral(
                        "document.body.style.setProperty('-webkit-text-fill-color','transparent')"));
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            if (!shown)
                takenText = button->text();
            button->setText(shown ? takenText : QString());
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (!shown)
                takenText = label->text();
            label->setText(shown ? takenText : QString());
        }
    }

    QString takenText;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(
            QFontDatabase::addApplicationFont(QStringLiteral(":/data/Res/UI_QUARRYGATE/TAHOMABD.TTF")) >= 0);
        window = new DemoWindow;
        assembleLauncher(window, &ui);
        window->move(40, 40);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(newsFrame()->toPlainText().contains(QStringLiteral("Velmora")));
        // The state of the demonstration snapshot, held still.
        TestSupport::holdDemoProgress(window);
        ui.lblUpdateMsg1->setText(QStringLiteral("Đang tải gói cập nhật · 72%"));
        ui.lblUpdateMsg2->setText(QStringLiteral("Đang kiểm tra tập tin · 36%"));
    }

    void cleanupTestCase() { delete window; }

    void everyTextControlIsMeasured()
    {
        QStringList withText;
        const auto widgets = ui.centralWidget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *widget : widgets) {
            const auto *button = qobject_cast<QAbstractButton *>(widget);
            const auto *label = qobject_cast<QLabel *>(widget);
            const bool hasText = (button && !button->text().isEmpty()) || (label && !label->text().isEmpty())
                || widget == ui.webView;
            if (widget->isVisible() && hasText)
                withText << widget->objectName();
        }
        withText.sort();
        QStringList measured = withHover + withoutHover;
        measured.sort();
        QCOMPARE(withText, measured);
    }

    void textContrast_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("hovered");
        for (const QString &control : withHover) {
            QTest::newRow(qPrintable(control)) << control << false;
            QTest::newRow(qPrintable(control + QStringLiteral(" hovered"))) << control << true;
        }
        for (const QString &control : withoutHover)
            QTest::newRow(qPrintable(control)) << control << false;
    }

    void textContrast()
    {
        QFETCH(QString, control);
        QFETCH(bool, hovered);
        auto *widget = window->findChild<QWidget *>(control);
        QVERIFY(widget);
        QVERIFY(widget->isVisible());

        // Without focus the fill is off; with the pointer over it, it is on.
        widget->clearFocus();
        QRect area = widget->rect();
        if (widget == ui.webView) // the first link, the one that the pointer is over when hovered
            area = newsFrame()->findFirstElement(QStringLiteral("a")).geometry();
        hover(widget, area.center(), hovered);
        area.translate(widget->pos());
        const QImage withText = grabWindow();
        showText(widget, false);
        const QImage withoutText = grabWindow();
        showText(widget, true);
        hover(widget, QPoint(), false);
        if (hovered) // the row does measure a look of its own
            QVERIFY(withText.copy(area) != grabWindow().copy(area));

        const QColor background = medianColour(withoutText, area);
        const QColor lettering = letteringColour(withText, withoutText, area);
        const double ratio = contrast(lettering, background);
        const QString measured
            = QStringLiteral("%1 on %2: %3:1").arg(lettering.name(), background.name()).arg(ratio, 0, 'f', 2);
        qInfo("%s", qPrintable(measured));
        QVERIFY2(ratio >= minimumContrast, qPrintable(measured));
    }
};

QTEST_MAIN(ContrastTest)
#include "tst_contrast.moc"
