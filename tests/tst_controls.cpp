// The wired launcher: cursors and tool tips, the demo timer, pause and resume, the start
// button and the notices of the feature buttons.

#include "launcher/assembly.h"
#include "launcher/demoprogress.h"
#include "launcher/demowindow.h"
#include "testsupport.h"
#include "ui_updater.h"

#include <QAbstractEventDispatcher>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

namespace {

QTimer *demoTimer(QWidget *window)
{
    const auto timers = window->findChildren<QTimer *>();
    for (QTimer *timer : timers) {
        if (timer->property("orreryDemoProgress").toBool())
            return timer;
    }
    return nullptr;
}

// The step on screen, read back from the two bars (valid while the download runs).
int shownStep(Ui::Updater &ui)
{
    const int total = ui.downloadProgress_Total->value();
    for (int step : { 2 * total, 2 * total + 1 }) {
        if ((step * 7) % 101 == ui.downloadProgress_Current->value())
            return step;
    }
    return -1;
}

QWidget *toolTipLabel()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// The intervals of the timers running for `object`: a tool tip keeps its display time, and the
// 300 ms delay of a hide that is under way, in timers of its own label.
QList<int> timerIntervalsOf(QObject *object)
{
    QList<int> intervals;
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(object);
    for (const auto &timer : timers)
        intervals << timer.interval;
    return intervals;
}

void sendMouseMove(QWidget *target, const QPoint &local)
{
    QMouseEvent move(
        QEvent::MouseMove, local, target->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
}

} // namespace

class ControlsTest : public QObject
{
    Q_OBJECT

    DemoWindow *window = nullptr;
    Ui::Updater ui;

private Q_SLOTS:
    void init()
    {
        window = new DemoWindow;
        assembleLauncher(window, &ui);
    }

    void cleanup()
    {
        QToolTip::hideText();
        delete window;
    }

    void startState()
    {
        // The first tick has run before the window is ever shown.
        QCOMPARE(ui.downloadProgress_Total->value(), 0);
        QCOMPARE(ui.downloadProgress_Current->value(), 0);
        QCOMPARE(ui.lblUpdateMsg1->text(), QStringLiteral("Đang kết nối máy chủ cập nhật…"));
        QCOMPARE(ui.btnStartStop->text(), QStringLiteral("Dừng Lại"));
        QVERIFY(ui.rbtnResolution1024->isChecked());
        QVERIFY(!ui.rbtnResolution800->isChecked());

        QTimer *timer = demoTimer(window);
        QVERIFY(timer);
        QCOMPARE(timer->parent(), window);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 90);
        // The next tick shows step 1.
        QTRY_COMPARE(ui.downloadProgress_Current->value(), 7);
    }

    void cursorsAndToolTips()
    {
        const QString common = QStringLiteral("Nhấn để trải nghiệm mô phỏng giao diện");
        for (QPushButton *button : { ui.btnStartGame, ui.btnStartStop, ui.btnExit, ui.btnHide, ui.btnBatAuto,
                 ui.btnOpenConfigDlg, ui.btnOpenAutoPK }) {
            QVERIFY2(button->testAttribute(Qt::WA_SetCursor), qPrintable(button->objectName()));
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
            QCOMPARE(button->toolTip(), common);
        }
        for (QRadioButton *button : { ui.rbtnResolution1024, ui.rbtnResolution800 }) {
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(button->toolTip().isEmpty());
        }
        for (QPushButton *button : { ui.lblCurrentProcess, ui.lblTotalProcess }) {
            QVERIFY(!button->testAttribute(Qt::WA_SetCursor));
            QVERIFY(button->toolTip().isEmpty());
        }
    }

    void pauseAndResume()
    {
        QTimer *timer = demoTimer(window);
        QTRY_VERIFY(shownStep(ui) >= 2);
        ui.btnStartStop->click();
        QCOMPARE(ui.btnStartStop->text(), QStringLiteral("Chạy Lại"));
        QVERIFY(!timer->isActive());
        const int pausedAt = shownStep(ui);
        QTest::qWait(300);
        QCOMPARE(shownStep(ui), pausedAt);

        ui.btnStartStop->click();
        QCOMPARE(ui.btnStartStop->text(), QStringLiteral("Dừng Lại"));
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 90);
        QCOMPARE(shownStep(ui), pausedAt); // no tick at once: the next one is an interval away
        // Read at the first tick itself: a loaded machine may let a second one pass before a poll.
        int stepAtFirstTick = -1;
        const QMetaObject::Connection watch = connect(timer, &QTimer::timeout, this, [&] {
            if (stepAtFirstTick < 0)
                stepAtFirstTick = shownStep(ui);
        });
        QTRY_VERIFY(stepAtFirstTick >= 0);
        disconnect(watch);
        QCOMPARE(stepAtFirstTick, pausedAt + 1); // the cycle went on where it stopped
    }

    void startGame_data()
    {
        QTest::addColumn<bool>("pausedFirst");
        QTest::newRow("while running") << false;
        QTest::newRow("while paused") << true;
    }

    void startGame()
    {
        QFETCH(bool, pausedFirst);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (pausedFirst)
            ui.btnStartStop->click();
        const QString startStopText = ui.btnStartStop->text();

        ui.btnStartGame->click();
        QTimer *timer = demoTimer(window);
        QVERIFY(!timer->isActive());
        QCOMPARE(ui.lblUpdateMsg1->text(), QStringLiteral("Chào mừng anh hùng bước vào giang hồ!"));
        QCOMPARE(ui.lblUpdateMsg2->text(), QStringLiteral("DEMO · Không khởi chạy game thật"));
        QCOMPARE(ui.btnStartStop->text(), startStopText);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Trình diễn vào game — nhấn CẬP NHẬT để chạy lại"));
        QTest::qWait(200);
        QVERIFY(!timer->isActive());
        QCOMPARE(ui.lblUpdateMsg2->text(), QStringLiteral("DEMO · Không khởi chạy game thật"));

        // Resuming brings the ticks, and their texts, back.
        ui.btnStartStop->click();
        if (!pausedFirst)
            QCOMPARE(ui.btnStartStop->text(), QStringLiteral("Dừng Lại"));
        QVERIFY(timer->isActive());
        QTRY_VERIFY(ui.lblUpdateMsg2->text() != QStringLiteral("DEMO · Không khởi chạy game thật"));
    }

    void notices_data()
    {
        QTest::addColumn<QString>("anchorName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchorX");
        QTest::addColumn<QPoint>("outside");

        // Each row leaves the window's rectangle (0, 0, 960, 640) on another side.
        QTest::newRow("Auto Train") << QStringLiteral("btnBatAuto")
                                    << QStringLiteral("DEMO · Auto luyện công đã sẵn sàng") << 51
                                    << QPoint(-1, 320);
        QTest::newRow("Auto PK") << QStringLiteral("btnOpenAutoPK")
                                 << QStringLiteral("DEMO · Auto PK đã sẵn sàng") << 47 << QPoint(960, 320);
        QTest::newRow("start") << QStringLiteral("btnStartGame")
                               << QStringLiteral("Trình diễn vào game — nhấn CẬP NHẬT để chạy lại") << 87
                               << QPoint(480, -1);
        // Whichever link was clicked, the notice stands above the middle of the whole view.
        QTest::newRow("news link") << QStringLiteral("webView")
                                   << QStringLiteral("Tin tức minh họa — không mở trình duyệt bên ngoài")
                                   << 189 << QPoint(480, 640);
    }

    void notices()
    {
        QFETCH(QString, anchorName);
        QFETCH(QString, text);
        QFETCH(int, anchorX);
        QFETCH(QPoint, outside);
        window->move(100, 150);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *anchor = window->findChild<QWidget *>(anchorName);
        QVERIFY(anchor);
        QCOMPARE(anchor->width() / 2, anchorX);

        // Where Qt draws a tip relative to the point it is given is Qt's business: measured on
        // a tip of the same text at a point well inside the screen.
        const QPoint reference(300, 400);
        QToolTip::showText(reference, text);
        QWidget *referenceTip = toolTipLabel();
        QVERIFY(referenceTip);
        const QPoint qtOffset = referenceTip->pos() - reference;

        if (anchor == ui.webView)
            Q_EMIT ui.webView->linkClicked(QUrl(QStringLiteral("demo:2")));
        else
            static_cast<QAbstractButton *>(anchor)->click();
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), text);
        // The notice's point: 12 pixels above the middle of the anchor, not at the mouse.
        QWidget *tip = toolTipLabel();
        QVERIFY(tip);
        const QPoint expected = anchor->mapToGlobal(QPoint(anchorX, -12)) + qtOffset;
        const QPoint off = tip->pos() - expected;
        QVERIFY2(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2,
            qPrintable(QStringLiteral("tip at (%1, %2), expected at (%3, %4)")
                           .arg(tip->x())
                           .arg(tip->y())
                           .arg(expected.x())
                           .arg(expected.y())));
        QVERIFY(demoTimer(window)->isActive() || anchor == ui.btnStartGame);
        QCOMPARE(timerIntervalsOf(tip), QList<int> { 2500 });

        // The window's whole rectangle is the notice's area: the pointer moving over the
        // window, to its far corners, keeps it; leaving the rectangle hides it.
        sendMouseMove(window, QPoint(0, 0));
        sendMouseMove(window, QPoint(959, 639));
        QCOMPARE(timerIntervalsOf(tip), QList<int> { 2500 });
        QVERIFY(QToolTip::isVisible());
        sendMouseMove(window, outside);
        // Well before its display time is up: Qt's hide delay has started at once.
        QVERIFY(timerIntervalsOf(tip).contains(300));
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void minimiseKeepsTheCycleRunning()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ui.btnHide->click();
        QVERIFY(window->isMinimized());
        QVERIFY(demoTimer(window)->isActive());
        const int before = shownStep(ui);
        QTRY_VERIFY(shownStep(ui) > before);
    }

    void exitButtonEndsTheProgram()
    {
        // Hiding the window is not enough: closing the only window ends the event loop with 0,
        // as the program keeps Qt's default.
        QVERIFY(QGuiApplication::quitOnLastWindowClosed());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTimer::singleShot(0, ui.btnExit, [this] { ui.btnExit->click(); });
        QCOMPARE(TestSupport::execUntilExit(10000), 0);
        QVERIFY(!window->isVisible());
    }

    void destroyingTheWindowStopsTheCycle()
    {
        // The counter dies with its timer; the sanitizer build reports a leak or a second delete.
        QPointer<QTimer> timer = demoTimer(window);
        delete window;
        window = nullptr;
        QVERIFY(timer.isNull());
    }
};

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
