// The main window's drag filter and its review-mode switch, on a window built as the program builds it.

#include "launcher/assembly.h"
#include "launcher/demowindow.h"
#include "ui_updater.h"

#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QWindow>
#include <QtTest>

Q_DECLARE_METATYPE(Qt::MouseButton)

namespace {

// Builds a mouse event carrying both the widget-local and the screen position and delivers it
// synchronously with sendEvent. The window's filter and the target therefore handle it before the
// call returns, and the checks can follow at once.
void sendMouse(QWidget *target, QEvent::Type type, const QPoint &local, const QPoint &global,
    Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Counts the mouse events that reach a widget past the window's filter.
class MouseCounter : public QObject
{
public:
    int presses = 0;
    int moves = 0;
    int releases = 0;
    int doubleClicks = 0;

    // Adds each comparison as 0 or 1 to its count and returns false, so the counter only observes
    // and never stops an event.
    bool eventFilter(QObject *, QEvent *event) override
    {
        presses += event->type() == QEvent::MouseButtonPress;
        moves += event->type() == QEvent::MouseMove;
        releases += event->type() == QEvent::MouseButtonRelease;
        doubleClicks += event->type() == QEvent::MouseButtonDblClick;
        return false;
    }
};

} // namespace

// One launcher window, built and shown once, serves every test. Each test that moves it puts it
// back afterwards, so later tests start from the same position.
class DemoWindowTest : public QObject
{
    Q_OBJECT

    DemoWindow *window = nullptr;
    Ui::Updater ui;
    QLabel *insideNews = nullptr;

    // Maps a data-row name to a widget. "window" and "insideNews" are the test's own handles; any
    // other name is looked up by object name among the window's descendants, which gives null when
    // nothing matches.
    QWidget *widgetNamed(const QString &name)
    {
        if (name == QLatin1String("window"))
            return window;
        if (name == QLatin1String("insideNews"))
            return insideNews;
        return window->findChild<QWidget *>(name);
    }

private Q_SLOTS:
    // The window is assembled as the program assembles it. It then gets a label placed inside the
    // news view, so that a widget nested there can be pressed too.
    void initTestCase()
    {
        window = new DemoWindow;
        assembleLauncher(window, &ui);
        insideNews = new QLabel(ui.webView);
        insideNews->setGeometry(10, 10, 50, 20);
        window->move(100, 80);
        // Shown and exposed before any test, because windowSettings compares flags on the native
        // window, which exists only once the window is shown.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanupTestCase() { delete window; }

    void windowSettings()
    {
        // Frameless and nothing more: no tool window without a task-bar entry, not kept above
        // other windows. The native window, shown, carries the same flags.
        const Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
        QCOMPARE(window->windowFlags(), flags);
        QVERIFY(window->windowHandle());
        QCOMPARE(window->windowHandle()->flags(), flags);
        QVERIFY(window->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(!window->testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(window->windowOpacity(), 1.0);
        QCOMPARE(window->windowTitle(), QStringLiteral("Velmora — Tessaly · Preview"));
        QVERIFY(!window->windowIcon().isNull());
    }

    // The left button drags from the window, the central widget, the status labels and the
    // progress bars, but not from push buttons, radio buttons, the news view or anything inside
    // it. Right and middle presses never drag, even where a left press would.
    void pressAndDrag_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("drags");

        QTest::newRow("window, left") << QStringLiteral("window") << Qt::LeftButton << true;
        QTest::newRow("central widget, left") << QStringLiteral("centralWidget") << Qt::LeftButton << true;
        QTest::newRow("status label, left") << QStringLiteral("lblUpdateMsg1") << Qt::LeftButton << true;
        QTest::newRow("progress bar, left")
            << QStringLiteral("downloadProgress_Total") << Qt::LeftButton << true;
        QTest::newRow("push button, left") << QStringLiteral("btnOpenAutoPK") << Qt::LeftButton << false;
        QTest::newRow("radio button, left") << QStringLiteral("rbtnResolution800") << Qt::LeftButton << false;
        QTest::newRow("news view, left") << QStringLiteral("webView") << Qt::LeftButton << false;
        QTest::newRow("inside the news view, left")
            << QStringLiteral("insideNews") << Qt::LeftButton << false;
        QTest::newRow("window, right") << QStringLiteral("window") << Qt::RightButton << false;
        QTest::newRow("status label, middle") << QStringLiteral("lblUpdateMsg2") << Qt::MiddleButton << false;
    }

    void pressAndDrag()
    {
        QFETCH(QString, target);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, drags);
        QWidget *widget = widgetNamed(target);
        QVERIFY(widget);

        MouseCounter counter;
        widget->installEventFilter(&counter);
        const QPoint local(2, 2);
        const QPoint global = widget->mapToGlobal(local);
        // Short moves: a longer one with the button held would start a drag and drop of a news link.
        const QPoint delta(4, -3);
        const QPoint before = window->pos();

        // The press carries the row's button, but the moves also report the left button as held. A
        // right or middle press therefore must not become a drag just because the left button
        // appears down while moving.
        sendMouse(widget, QEvent::MouseButtonPress, local, global, button, button);
        sendMouse(
            widget, QEvent::MouseMove, local + delta, global + delta, Qt::NoButton, button | Qt::LeftButton);
        sendMouse(widget, QEvent::MouseMove, local + 2 * delta, global + 2 * delta, Qt::NoButton,
            button | Qt::LeftButton);
        // The release keeps the press's local point but reaches the moved global point.
        sendMouse(widget, QEvent::MouseButtonRelease, local, global + 2 * delta, button, Qt::NoButton);
        widget->removeEventFilter(&counter);

        // A drag moves the window by the whole global travel, 2 * (4, -3) = (8, -6). The window
        // goes back afterwards, so each row starts from the same place.
        QCOMPARE(window->pos(), drags ? before + 2 * delta : before);
        // A drag swallows the press and the moves; the release always goes through.
        QCOMPARE(counter.presses, drags ? 0 : 1);
        QCOMPARE(counter.moves, drags ? 0 : 2);
        QCOMPARE(counter.releases, 1);
        window->move(before);
    }

    // Three ways to end a drag: releasing the left button, releasing another button while the left
    // is still held, and a move that reports the left button no longer held.
    void dragEnds_data()
    {
        QTest::addColumn<Qt::MouseButtons>("endingButtons");
        QTest::addColumn<QEvent::Type>("endingType");
        QTest::newRow("release of the left button")
            << Qt::MouseButtons(Qt::NoButton) << QEvent::MouseButtonRelease;
        QTest::newRow("release of another button")
            << Qt::MouseButtons(Qt::LeftButton) << QEvent::MouseButtonRelease;
        QTest::newRow("move without the left button") << Qt::MouseButtons(Qt::NoButton) << QEvent::MouseMove;
    }

    void dragEnds()
    {
        QFETCH(Qt::MouseButtons, endingButtons);
        QFETCH(QEvent::Type, endingType);
        const QPoint local(300, 20);
        const QPoint global = window->mapToGlobal(local);
        const QPoint before = window->pos();
        const QPoint away(40, 30);

        sendMouse(window, QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton);
        // A release row that still reports a held button is the release of the right button;
        // otherwise the left is released. A move row changes no button.
        const Qt::MouseButton endingButton = endingType == QEvent::MouseButtonRelease
            ? (endingButtons ? Qt::RightButton : Qt::LeftButton)
            : Qt::NoButton;
        // The ending event itself travels (40, 30) and must not move the window either.
        sendMouse(window, endingType, local + away, global + away, endingButton, endingButtons);
        QCOMPARE(window->pos(), before);
        // Once ended, a move with the left button held is no drag.
        sendMouse(
            window, QEvent::MouseMove, local + 2 * away, global + 2 * away, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(window->pos(), before);
    }

    void doubleClickSecondPress_data()
    {
        QTest::addColumn<QString>("target");
        // Whether the first click's release is sent before the double-click event.
        QTest::addColumn<bool>("releasedFirst");

        // A whole double click: press, release, then the second press.
        QTest::newRow("window, after a release") << QStringLiteral("window") << true;
        QTest::newRow("status label, after a release") << QStringLiteral("lblUpdateMsg1") << true;
        // The first release went unseen, so the drag of the first press is still on.
        QTest::newRow("window, while dragging") << QStringLiteral("window") << false;
        QTest::newRow("progress bar, while dragging") << QStringLiteral("downloadProgress_Total") << false;
    }

    void doubleClickSecondPress()
    {
        // The second press arrives as a double-click event: it neither starts a drag nor ends
        // one, and it reaches the widget.
        QFETCH(QString, target);
        QFETCH(bool, releasedFirst);
        QWidget *widget = widgetNamed(target);
        QVERIFY(widget);
        const QPoint local(3, 3);
        const QPoint global = widget->mapToGlobal(local);
        const QPoint delta(6, 5);
        const QPoint before = window->pos();

        MouseCounter counter;
        widget->installEventFilter(&counter);
        // With releasedFirst, the press and release finish the first click, so the later move must
        // reach the widget without moving the window. Without it, the first press's drag is still
        // on, so the move is swallowed and drags the window by (6, 5).
        sendMouse(widget, QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton);
        if (releasedFirst)
            sendMouse(widget, QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton);
        sendMouse(widget, QEvent::MouseButtonDblClick, local, global, Qt::LeftButton, Qt::LeftButton);
        sendMouse(widget, QEvent::MouseMove, local + delta, global + delta, Qt::NoButton, Qt::LeftButton);
        const QPoint afterMove = window->pos();
        sendMouse(widget, QEvent::MouseButtonRelease, local, global + delta, Qt::LeftButton, Qt::NoButton);
        widget->removeEventFilter(&counter);
        // Restored before the comparisons, so a failing one still leaves the window where later
        // tests expect it.
        window->move(before);

        QCOMPARE(afterMove, releasedFirst ? before : before + delta);
        QCOMPARE(counter.doubleClicks, 1);
        QCOMPARE(counter.moves, releasedFirst ? 1 : 0);
    }

    void selfCheckDrag()
    {
        // The press at (470, 125) on the window itself, a move by (35, 20), the release.
        const QPoint before = window->pos();
        const QPoint local(470, 125);
        const QPoint global = window->mapToGlobal(local);
        sendMouse(window, QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton);
        sendMouse(window, QEvent::MouseMove, local + QPoint(35, 20), global + QPoint(35, 20), Qt::NoButton,
            Qt::LeftButton);
        sendMouse(
            window, QEvent::MouseButtonRelease, local, global + QPoint(35, 20), Qt::LeftButton, Qt::NoButton);
        // The window must follow the global travel exactly, ending at its old position plus (35,
        // 20).
        QCOMPARE(window->pos(), before + QPoint(35, 20));
        window->move(before);
    }

    void otherWindowsNeverDrag()
    {
        // A dialog parented to the launcher is still its own top-level window. Pressing, moving
        // and releasing on it or on a label inside it must leave the launcher where it was.
        QDialog dialog(window);
        QLabel label(QStringLiteral("x"), &dialog);
        dialog.resize(200, 100);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint before = window->pos();
        for (QWidget *target : { static_cast<QWidget *>(&dialog), static_cast<QWidget *>(&label) }) {
            const QPoint global = target->mapToGlobal(QPoint(5, 5));
            sendMouse(target, QEvent::MouseButtonPress, QPoint(5, 5), global, Qt::LeftButton, Qt::LeftButton);
            sendMouse(target, QEvent::MouseMove, QPoint(50, 50), global + QPoint(45, 45), Qt::NoButton,
                Qt::LeftButton);
            sendMouse(target, QEvent::MouseButtonRelease, QPoint(50, 50), global + QPoint(45, 45),
                Qt::LeftButton, Qt::NoButton);
        }
        QCOMPARE(window->pos(), before);
    }

    void filterRemovedWithWindow()
    {
        // A second launcher window is created and destroyed without ever being shown. A press sent
        // afterwards to an unrelated label must still be delivered, exactly once, to that label's
        // counter.
        auto *other = new DemoWindow;
        QLabel probe;
        MouseCounter counter;
        probe.installEventFilter(&counter);
        delete other; // a filter left behind would be a dangling pointer on the next event
        QMouseEvent press(QEvent::MouseButtonPress, QPoint(1, 1), QPoint(1, 1), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&probe, &press);
        QCOMPARE(counter.presses, 1);
    }
};

QTEST_MAIN(DemoWindowTest)
#include "tst_demowindow.moc"
