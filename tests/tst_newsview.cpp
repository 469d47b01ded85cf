// The news panel: its user style sheet, its transparency, its page, its links, and the user actions
// that must leave its page in place.

#include "launcher/assembly.h"
#include "launcher/demowindow.h"
#include "launcher/newsview.h"
#include "testsupport.h"
#include "ui_updater.h"

#include <QAction>
#include <QMimeData>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QtTest>

namespace {

// What a user does to the news panel that a browser would answer by opening another page.
enum class UserAction { RightClick, MenuKey, Key, Drop };

} // namespace

// Registers UserAction with Qt's meta-type system so that it can be a column of QTest data and be
// read back with QFETCH.
Q_DECLARE_METATYPE(UserAction)

class NewsViewTest : public QObject
{
    Q_OBJECT

    DemoWindow *window = nullptr;
    // Filled in by assembleLauncher in initTestCase; every test reaches the launcher's news view
    // through ui.webView.
    Ui::Updater ui;

    // Asks the view for its page on each call, so the tests always read the frame that the view
    // holds at that moment.
    QWebFrame *newsFrame() { return ui.webView->page()->mainFrame(); }

private Q_SLOTS:
    // One launcher window serves every test. The tests that must leave the page in place therefore
    // also keep it intact for the tests after them.
    void initTestCase()
    {
        window = new DemoWindow;
        assembleLauncher(window, &ui);
        window->move(50, 50);
        window->show();
        // The window must be exposed before anything is clicked or measured.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The news page loads asynchronously, so this polls until its text shows the page's title
        // word instead of checking it once.
        QTRY_VERIFY(newsFrame()->toPlainText().contains(QStringLiteral("Velmora")));
    }

    // Deleting the window also deletes the widgets that assembleLauncher gave it as children.
    void cleanupTestCase() { delete window; }

    // Reads the style sheet back out of the view's data URL and compares it byte for byte with the
    // sheet the panel must carry.
    void userStyleSheet()
    {
        // The two colours: text is every text and link colour, and line is every border colour.
        const QByteArray text = "#fff0d5";
        const QByteArray line = "#706055";
        const QByteArray expected = QByteArray("html,body{background:transparent!important;color:") + text
            + "!important;font:14px Georgia!important;} a{background:transparent!important;color:" + text
            + "!important;border-color:" + line
            + "!important;} a:hover{background:rgba(166,105,62,.18)!important;} small,.date{color:" + text
            + "!important;} li{border-color:" + line + "!important;}";

        // The sheet must be an inline, UTF-8, base64 data URL rather than a file on disk, so the
        // prefix is checked before the rest is decoded.
        const QByteArray url = ui.webView->settings()->userStyleSheetUrl().toEncoded();
        const QByteArray prefix = "data:text/css;charset=utf-8;base64,";
        QVERIFY2(url.startsWith(prefix), url.constData());
        // Dropping the prefix leaves only the base64 payload.
        const QByteArray sheet = QByteArray::fromBase64(url.mid(prefix.size()));
        QCOMPARE(sheet, expected);
        // The full comparison above already implies these counts. They state outright that the
        // text colour sits in three rules (html/body, a, small/.date) and the line colour in two
        // (a, li).
        QCOMPARE(sheet.count(text), 3);
        QCOMPARE(sheet.count(line), 2);
        // The sheet is set on the view's own settings, not on everyone's.
        QVERIFY(QWebSettings::globalSettings()->userStyleSheetUrl().isEmpty());
    }

    // Expected values as the browser computes them, not as written. The hex colours come back as
    // rgb(): #fff0d5 becomes rgb(255, 240, 213) and #706055 becomes rgb(112, 96, 85). A
    // transparent background becomes rgba(0, 0, 0, 0).
    void styleReachesThePage_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("value");
        QTest::newRow("link colour") << QStringLiteral("getComputedStyle(document.querySelector('a')).color")
                                     << QStringLiteral("rgb(255, 240, 213)");
        QTest::newRow("date colour") << QStringLiteral(
            "getComputedStyle(document.querySelector('small')).color")
                                     << QStringLiteral("rgb(255, 240, 213)");
        QTest::newRow("link border colour")
            << QStringLiteral("getComputedStyle(document.querySelector('a')).borderBottomColor")
            << QStringLiteral("rgb(112, 96, 85)");
        // The 14px comes from the font shorthand in the user sheet.
        QTest::newRow("body font size")
            << QStringLiteral("getComputedStyle(document.body).fontSize") << QStringLiteral("14px");
        QTest::newRow("body background") << QStringLiteral("getComputedStyle(document.body).backgroundColor")
                                         << QStringLiteral("rgba(0, 0, 0, 0)");
    }

    // Runs each script in the launcher's live page, so the check covers what the sheet does there,
    // after page styles have had their say.
    void styleReachesThePage()
    {
        QFETCH(QString, script);
        QFETCH(QString, value);
        QCOMPARE(newsFrame()->evaluateJavaScript(script).toString(), value);
    }

    // One row per news link; the hrefs are the page's demo:N links.
    void datesStandAtTheRight_data()
    {
        QTest::addColumn<QString>("href");
        QTest::newRow("first") << QStringLiteral("demo:1");
        QTest::newRow("second") << QStringLiteral("demo:2");
        QTest::newRow("third") << QStringLiteral("demo:3");
    }

    void datesStandAtTheRight()
    {
        // As laid out, not only as written: each date at the right end of its row, inside the
        // row's padding of 12 px by 8 px, and the title from the left.
        QFETCH(QString, href);
        // The nullness checks come after both lookups, so a missing link fails on the first
        // QVERIFY.
        QWebElement link = newsFrame()->findFirstElement(QStringLiteral("a[href='%1']").arg(href));
        const QWebElement date = link.findFirst(QStringLiteral("small"));
        QVERIFY(!link.isNull());
        QVERIFY(!date.isNull());
        const QRect row = link.geometry();
        const QRect dateBox = date.geometry();
        // The title is the text after the date; a range gives the box of its glyphs.
        const QVariantList box
            = link.evaluateJavaScript(
                      QStringLiteral(
                          "var range = document.createRange(); range.selectNodeContents(this.lastChild);"
                          "var b = range.getBoundingClientRect(); [b.left, b.top, b.right, b.bottom]"))
                  .toList();
        // Anything other than four numbers means the script did not yield the rectangle, and
        // indexing box would go out of range.
        QCOMPARE(box.size(), 4);
        const QRectF title(
            QPointF(box[0].toDouble(), box[1].toDouble()), QPointF(box[2].toDouble(), box[3].toDouble()));
        // Every failure message shows all three boxes, so a layout shift can be read straight from
        // the log.
        const QString seen = QStringLiteral("row %1, %2 (%3 × %4); date %5, %6 (%7 × %8); title %9 to %10")
                                 .arg(row.x())
                                 .arg(row.y())
                                 .arg(row.width())
                                 .arg(row.height())
                                 .arg(dateBox.x())
                                 .arg(dateBox.y())
                                 .arg(dateBox.width())
                                 .arg(dateBox.height())
                                 .arg(title.left())
                                 .arg(title.right());
        // Allows one pixel either way, because layout positions may be fractional while the QRect
        // values are whole.
        const auto near = [](double a, double b) { return qAbs(a - b) <= 1.0; };
        // The date's right edge must sit 8 px in from the row's right edge. For example, a row at
        // x 0 and 378 wide needs the date to end at 370, give or take a pixel.
        QVERIFY2(near(dateBox.x() + dateBox.width(), row.x() + row.width() - 8), qPrintable(seen));
        // The date's top sits 12 px below the row's top, and the next check keeps its bottom at
        // least 12 px above the row's bottom.
        QVERIFY2(near(dateBox.y(), row.y() + 12), qPrintable(seen));
        QVERIFY2(dateBox.y() + dateBox.height() <= row.y() + row.height() - 12, qPrintable(seen));
        QVERIFY2(near(title.left(), row.x() + 8), qPrintable(seen));
        QVERIFY2(near(title.top(), dateBox.y()), qPrintable(seen)); // on the date's line
        // The title must end before the date begins, so the two never overlap on their shared
        // line.
        QVERIFY2(title.right() <= dateBox.x(), qPrintable(seen));
    }

    // Uses a fresh view so that the launcher's page stays as it is. Every colour group and role is
    // compared before and after styling: Base alone must become a solid transparent brush, and
    // every other brush stays as it was.
    void transparentPalette()
    {
        QWebView view;
        const QPalette before = view.page()->palette();
        styleNewsView(&view);
        const QPalette after = view.page()->palette();
        for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
            // Walks every role by its integer value, up to the enum's count.
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const auto colourRole = static_cast<QPalette::ColorRole>(role);
                if (colourRole == QPalette::Base) {
                    QCOMPARE(after.brush(group, colourRole).color(), QColor(Qt::transparent));
                    QCOMPARE(after.brush(group, colourRole).style(), Qt::SolidPattern);
                } else {
                    QCOMPARE(after.brush(group, colourRole), before.brush(group, colourRole));
                }
            }
        }
        // The view must not claim to paint every pixel, or the window behind would not show
        // through the transparent base.
        QVERIFY(!view.testAttribute(Qt::WA_OpaquePaintEvent));
    }

    void pageText()
    {
        const QString text = newsFrame()->toPlainText();
        for (const QString &title : { QStringLiteral("Khai mở máy chủ Velmora"),
                 QStringLiteral("Sự kiện giang hồ · Quà tặng tân thủ"),
                 QStringLiteral("Hướng dẫn tải và cài đặt game") })
            QVERIFY2(text.contains(title), qPrintable(text));
        // Three items with the same date mean exactly three occurrences; a missing or a duplicated
        // date fails either way.
        QCOMPARE(text.count(QStringLiteral("18/11")), 3);
    }

    void linkClickShowsTheNoticeAndStays_data()
    {
        QTest::addColumn<QString>("href");
        QTest::newRow("first") << QStringLiteral("demo:1");
        QTest::newRow("last") << QStringLiteral("demo:3");
    }

    void linkClickShowsTheNoticeAndStays()
    {
        QFETCH(QString, href);
        // Hides any earlier tooltip first, so that a visible one afterwards can only come from
        // this click.
        QToolTip::hideText();
        const QString html = newsFrame()->toHtml();
        const QUrl url = newsFrame()->url();
        const QRect link = newsFrame()->findFirstElement(QStringLiteral("a[href='%1']").arg(href)).geometry();
        QVERIFY(!link.isEmpty());
        // linkClicked fires only while the page hands links to the application instead of
        // following them itself, so one emission shows the click was delegated.
        QSignalSpy clicked(ui.webView, &QWebView::linkClicked);

        QTest::mouseClick(ui.webView, Qt::LeftButton, Qt::NoModifier, link.center());
        QTRY_COMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toUrl(), QUrl(href));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Tin tức minh họa — không mở trình duyệt bên ngoài"));
        // Gives a navigation that the click might have set off time to start before the URL and
        // HTML are compared with their earlier state.
        QTest::qWait(200);
        QCOMPARE(newsFrame()->url(), url);
        QCOMPARE(newsFrame()->toHtml(), html);
    }

    void userActionsLeaveTheNewsInPlace_data()
    {
        QTest::addColumn<UserAction>("action");
        QTest::addColumn<QPoint>("point"); // in the view
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("dropped"); // "file" or "http"

        // The three links fill the panel, so its only empty part is the blank inside a row,
        // between the title and the date.
        QWebElement firstLink = newsFrame()->findFirstElement(QStringLiteral("a[href='demo:1']"));
        const QRect date = firstLink.findFirst(QStringLiteral("small")).geometry();
        const int titleEnd
            = firstLink
                  .evaluateJavaScript(QStringLiteral(
                      "var range = document.createRange(); range.selectNodeContents(this.lastChild);"
                      "range.getBoundingClientRect().right"))
                  .toInt();
        // Requires a gap of more than 10 px, so that its midpoint lies clear of both the title and
        // the date. For example, a title ending at 200 and a date from 260 give a blank at x 230.
        QVERIFY2(titleEnd + 10 < date.left(),
            qPrintable(QStringLiteral("title to %1, date from %2").arg(titleEnd).arg(date.left())));
        const QPoint blank((titleEnd + date.left()) / 2, date.center().y());
        const QPoint link
            = newsFrame()->findFirstElement(QStringLiteral("a[href='demo:2']")).geometry().center();
        // The view's centre serves for the actions that no particular point decides.
        const QPoint middle = ui.webView->rect().center();

        // The key column holds 0 in every row whose action is not a key press.
        const int none = 0;
        QTest::newRow("right-click on a link") << UserAction::RightClick << link << none << QString();
        QTest::newRow("right-click on the blank of a row")
            << UserAction::RightClick << blank << none << QString();
        QTest::newRow("Menu key") << UserAction::MenuKey << middle << none << QString();
        QTest::newRow("back key") << UserAction::Key << middle << int(Qt::Key_Back) << QString();
        QTest::newRow("reload key") << UserAction::Key << middle << int(Qt::Key_Refresh) << QString();
        QTest::newRow("file dropped") << UserAction::Drop << middle << none << QStringLiteral("file");
        QTest::newRow("web address dropped") << UserAction::Drop << middle << none << QStringLiteral("http");
    }

    void userActionsLeaveTheNewsInPlace()
    {
        QFETCH(UserAction, action);
        QFETCH(QPoint, point);
        QFETCH(int, key);
        QFETCH(QString, dropped);

        // A page of our own and a server of our own, so that loading either would show.
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        const QString otherPage = directory.filePath(QStringLiteral("page.html"));
        QVERIFY(TestSupport::writeFile(otherPage, "<html><body>another page</body></html>"));
        // Listens on any free port of the loopback address. A dropped web address that were
        // followed would show up as a connection here.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QSignalSpy connected(&server, &QTcpServer::newConnection);

        // These snapshots and the load spy, taken before the action, are what the final checks
        // compare against.
        const QString html = newsFrame()->toHtml();
        const QString text = newsFrame()->toPlainText();
        const QUrl url = newsFrame()->url();
        QSignalSpy loadStarted(ui.webView->page(), &QWebPage::loadStarted);

        // A menu runs its own event loop: this closes any that opens, and remembers it.
        QStringList popups;
        // Checks every 20 ms for an open popup, records its class and action texts for the failure
        // message, and closes it. Without this, a menu's own event loop would hold the test until
        // it timed out.
        QTimer popupWatch;
        connect(&popupWatch, &QTimer::timeout, [&popups] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                const auto actions = popup->actions();
                QStringList texts;
                for (const QAction *action : actions)
                    texts << action->text();
                popups << QStringLiteral("%1 (%2)").arg(
                    QString::fromLatin1(popup->metaObject()->className()), texts.join(QStringLiteral(", ")));
                popup->close();
            }
        });
        popupWatch.start(20);

        // Mouse and key events go to the QWindow, as real input would, so the window's own routing
        // to its widgets is part of the test.
        QWindow *windowHandle = window->windowHandle();
        // Offset that turns the data rows' view coordinates into window coordinates.
        const QPoint viewInWindow = ui.webView->mapTo(window, QPoint(0, 0));
        // The keys go to the window's focus widget, active or not: other programs on the display
        // may take the activation at any time.
        ui.webView->setFocus(Qt::TabFocusReason);
        // Confirms that the keys sent through the window will reach the news view.
        QCOMPARE(window->focusWidget(), ui.webView);
        switch (action) {
        case UserAction::RightClick:
            // Through the window, where a press of the right button also becomes a context menu event.
            QTest::mouseClick(windowHandle, Qt::RightButton, Qt::NoModifier, viewInWindow + point);
            break;
        case UserAction::MenuKey: {
            // The window hands the Menu key's context menu event to its focus widget, then the key.
            const QPoint at = ui.webView->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, ui.webView->mapToGlobal(at));
            QCoreApplication::sendEvent(ui.webView, &menu);
            QTest::sendKeyEvent(QTest::Click, windowHandle, Qt::Key_Menu, QString(), Qt::NoModifier);
            break;
        }
        case UserAction::Key:
            // Casts the key back from the int column of the data.
            QTest::sendKeyEvent(QTest::Click, windowHandle, Qt::Key(key), QString(), Qt::NoModifier);
            break;
        case UserAction::Drop: {
            // Another program's drop reaches the window as these events, in this order.
            QMimeData data;
            data.setUrls({ dropped == QLatin1String("file")
                    ? QUrl::fromLocalFile(otherPage)
                    : QUrl(QStringLiteral("http://127.0.0.1:%1/page.html").arg(server.serverPort())) });
            const QPoint at = viewInWindow + point;
            // Offers every action, so that refusing the drop has to be the panel's own choice.
            const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
            QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(windowHandle, &enter);
            QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
            // Follows a drag session: the move counts as accepted only when the enter was accepted
            // with a real action, and the drop goes out only after an accepted move.
            if (enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction) {
                move.setDropAction(enter.dropAction());
                move.accept();
            }
            QCoreApplication::sendEvent(windowHandle, &move);
            QDropEvent drop(at, offered, &data, Qt::NoButton, Qt::NoModifier);
            if (move.isAccepted())
                QCoreApplication::sendEvent(windowHandle, &drop);
            // An accepted move means the panel would take the drop.
            QVERIFY2(!move.isAccepted(), "the panel takes the drop");
            break;
        }
        }

        // Gives a menu, a load or a connection that the action set off time to appear before the
        // watch stops and the checks run.
        QTest::qWait(400);
        popupWatch.stop();
        QVERIFY2(popups.isEmpty(), qPrintable(popups.join(QStringLiteral("; "))));
        // The popup watch may have missed a menu opened just before it stopped, so this checks for
        // one directly.
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(loadStarted.count(), 0);
        QCOMPARE(connected.count(), 0);
        QCOMPARE(newsFrame()->url(), url);
        QCOMPARE(newsFrame()->toPlainText(), text);
        QCOMPARE(newsFrame()->toHtml(), html);
    }

    // Checks the launcher's own frame first, then a separate view of the same size as the panel
    // with five copies of the news page.
    void noScrollBarsEvenForALongPage()
    {
        QVERIFY(newsFrame()->scrollBarGeometry(Qt::Vertical).isEmpty());
        QVERIFY(newsFrame()->scrollBarGeometry(Qt::Horizontal).isEmpty());
        QWebView view;
        view.resize(378, 111);
        styleNewsView(&view);
        view.page()->mainFrame()->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
        view.page()->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
        // The spy is set up before setHtml, so that an early loadFinished still counts.
        QSignalSpy loaded(&view, &QWebView::loadFinished);
        view.setHtml(newsPageHtml().repeated(5));
        QTRY_COMPARE(loaded.count(), 1);
        // The contents are taller than the 111 px view, so a scroll bar would have a reason to
        // appear.
        QVERIFY(view.page()->mainFrame()->contentsSize().height() > 111);
        QVERIFY(view.page()->mainFrame()->scrollBarGeometry(Qt::Vertical).isEmpty());
    }
};

// QTEST_MAIN creates the QApplication that the widgets and the web view need, then runs every
// private slot in order.
QTEST_MAIN(NewsViewTest)
#include "tst_newsview.moc"
