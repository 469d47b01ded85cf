/*
 * Tests the text audit of OrreryPreviewReview at two levels. The static auditTextGlyphs takes one
 * text, a font and an object name, appends problem messages to a JSON array and adds the shaping
 * font families to a set. auditVisibleTexts walks a shown window; its results are read back
 * through findings() as a JSON report and controls() as a region. initTestCase must run first,
 * because it registers the bundled font and sets the output variable before any review object
 * exists. Web views are loaded through addWebView, so their page text is there before an audit
 * reads it.
 */
#include "review/orrerypreviewreview.h"

#include <QFontDatabase>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

namespace {

// A value that is not an array gives an empty list, and an element that is not a string becomes an
// empty string. Problems can therefore be compared as an ordered QStringList.
QStringList stringsOf(const QJsonValue &value)
{
    QStringList strings;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array)
        strings.append(element.toString());
    return strings;
}

// Loads `body` into a new web view of `parent` and waits until the page is there.
QWebView *addWebView(QWidget *parent, const QString &body, const QString &name)
{
    // The parent owns the view, so it is deleted with the test's window.
    auto *view = new QWebView(parent);
    view->setObjectName(name);
    // The spy is created before setHtml, so a load that finishes during that call is still caught.
    QSignalSpy loaded(view, &QWebView::loadFinished);
    // Preformatted, so that white space around the text reaches the page's plain text.
    view->setHtml(QStringLiteral("<html><body><pre>%1</pre></body></html>").arg(body.toHtmlEscaped()));
    // The test only waits if no signal has arrived yet. After 10 s the view is returned anyway and
    // the audit sees whatever the page holds then.
    if (loaded.isEmpty())
        loaded.wait(10000);
    return view;
}

} // namespace

class TestTextAudit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void glyphs_data();
    void glyphs();
    void glyphsRecordFontFamilies();
    void missingGlyphOnceForOneRun();

    void auditOfAWindow();
    void news_data();
    void news();

private:
    // Kept for the whole test case, so the directory named in ORRERY_REVIEW_OUTPUT exists while
    // any review object lives.
    QTemporaryDir outputDir;
};

void TestTextAudit::initTestCase()
{
    QVERIFY(outputDir.isValid());
    // An id of 0 or more means the face was loaded; glyphsRecordFontFamilies expects the family
    // "Tahoma" it provides.
    QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral(":/data/Res/UI_QUARRYGATE/TAHOMABD.TTF")) >= 0);
    // The review object creates its output directory when it is constructed.
    qputenv("ORRERY_REVIEW_OUTPUT", QFile::encodeName(outputDir.path()));
}

void TestTextAudit::glyphs_data()
{
    // Columns: the audited text, the object name that prefixes each message, and the problem
    // messages in the order they are appended.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");

    const QString damaged = QStringLiteral("To\u00C3\u00A0n b\u00E1\u00BB\u2122");
    // Five spaces, two damaged characters and 70 x's make 77 characters. left(60) keeps the
    // spaces, the two characters and 53 x's.
    const QString longDamaged = QStringLiteral("     \u00C3\u00A9") + QString(70, QLatin1Char('x'));

    QTest::newRow("clean Vietnamese")
        << QStringLiteral("Bắt Đầu") << QStringLiteral("btnStartGame") << QStringList();
    QTest::newRow("white space only")
        << QStringLiteral(" \t\n  ") << QStringLiteral("lblBlank") << QStringList();
    // The excerpt keeps the two leading spaces, so the audit quotes the text as given, not
    // trimmed.
    QTest::newRow("white space around damage is kept")
        << QStringLiteral("  ") + damaged << QStringLiteral("lblTotal")
        << QStringList { QStringLiteral("lblTotal: mojibake encoding (  ") + damaged + QLatin1Char(')') };
    // One text can give two messages: the replacement-character message comes before the mojibake
    // one.
    QTest::newRow("replacement character") << QStringLiteral("ab\uFFFDcd") << QStringLiteral("lblMsg")
                                           << QStringList { QStringLiteral("lblMsg: replacement character"),
                                                  QStringLiteral("lblMsg: mojibake encoding (ab\uFFFDcd)") };
    // With no object name, the message starts straight with ": ".
    QTest::newRow("empty object name") << QStringLiteral("\u00C4rger") << QString()
                                       << QStringList { QStringLiteral(": mojibake encoding (\u00C4rger)") };
    QTest::newRow("excerpt cut at 60 of the untrimmed text")
        << longDamaged << QStringLiteral("lbl")
        << QStringList { QStringLiteral("lbl: mojibake encoding (") + longDamaged.left(60)
               + QLatin1Char(')') };
    // At exactly 60 characters the excerpt is the whole text, with nothing cut off.
    QTest::newRow("60 characters stay whole") << longDamaged.left(60) << QStringLiteral("lbl")
                                              << QStringList { QStringLiteral("lbl: mojibake encoding (")
                                                     + longDamaged.left(60) + QLatin1Char(')') };
    // Neither the bundled font nor those of the DejaVu and Liberation families has a glyph for
    // these private-use characters.
    QTest::newRow("missing glyph") << QStringLiteral("a\uE000b") << QStringLiteral("btnAuto")
                                   << QStringList { QStringLiteral("btnAuto: missing glyph") };
    QTest::newRow("missing glyph, empty object name")
        << QStringLiteral("\uE000") << QString() << QStringList { QStringLiteral(": missing glyph") };
    // The unassigned U+0590 lies in the Hebrew block and so in a right-to-left run of its own.
    QTest::newRow("missing glyph in two runs")
        << QStringLiteral("\uE000 \u05D0\u0590") << QStringLiteral("lblNews")
        << QStringList { QStringLiteral("lblNews: missing glyph"), QStringLiteral("lblNews: missing glyph") };
    // The mojibake message comes first, and its excerpt includes the private-use character too.
    QTest::newRow("missing glyph and damage")
        << QStringLiteral("\uE000 \u00E2\u20AC\u201D") << QStringLiteral("x")
        << QStringList { QStringLiteral("x: mojibake encoding (\uE000 \u00E2\u20AC\u201D)"),
               QStringLiteral("x: missing glyph") };
}

// Every row is laid out in DejaVu Sans 12, so fallback behaviour depends only on the characters.
void TestTextAudit::glyphs()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QStringList, expected);

    QJsonArray problems;
    QSet<QString> families;
    OrreryPreviewReview::auditTextGlyphs(
        text, QFont(QStringLiteral("DejaVu Sans"), 12), name, problems, families);
    QCOMPARE(stringsOf(problems), expected);
    // Only a text that was laid out names the fonts that shaped it.
    QCOMPARE(families.isEmpty(), text.trimmed().isEmpty());
}

// The set is added to, never cleared: the entry placed beforehand survives both calls.
void TestTextAudit::glyphsRecordFontFamilies()
{
    QJsonArray problems;
    QSet<QString> families { QStringLiteral("Earlier Family") };
    const QFont font(QStringLiteral("Tahoma"), 12, QFont::Bold);
    OrreryPreviewReview::auditTextGlyphs(
        QStringLiteral("CỬA SỔ GAME LỚN"), font, QStringLiteral("a"), problems, families);
    QCOMPARE(families, (QSet<QString> { QStringLiteral("Earlier Family"), QStringLiteral("Tahoma") }));

    // The bundled font has no Greek; a fallback font (DejaVu or Liberation both have the
    // omega) shapes it, and is recorded too.
    OrreryPreviewReview::auditTextGlyphs(
        QStringLiteral("Tin \u03A9"), font, QStringLiteral("b"), problems, families);
    // Three families: the earlier entry, Tahoma and one fallback. The fallback's name is not
    // checked because it depends on the fonts installed.
    QCOMPARE(families.size(), 3);
    QVERIFY(families.contains(QStringLiteral("Tahoma")));
    QVERIFY(problems.isEmpty());
}

void TestTextAudit::missingGlyphOnceForOneRun()
{
    // Several missing characters in one run of one font still make a single message.
    QJsonArray problems;
    QSet<QString> families;
    OrreryPreviewReview::auditTextGlyphs(QStringLiteral("\uE000a\uE001b\uE002"),
        QFont(QStringLiteral("DejaVu Sans"), 12), QStringLiteral("lbl"), problems, families);
    QCOMPARE(stringsOf(problems), QStringList { QStringLiteral("lbl: missing glyph") });
}

// Builds a window with nested, hidden and text-free widgets, to check which texts are collected
// and which controls are marked.
void TestTextAudit::auditOfAWindow()
{
    QWidget window;
    window.resize(400, 300);
    auto *panel = new QWidget(&window);
    panel->setGeometry(10, 10, 300, 200);
    auto *title = new QLabel(QStringLiteral("Bắt Đầu"), panel);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setGeometry(20, 30, 100, 20);
    // A label with no text is neither listed nor marked, while the text-free button below is
    // marked.
    auto *emptyLabel = new QLabel(panel);
    emptyLabel->setGeometry(0, 100, 50, 10);
    auto *richLabel = new QLabel(QStringLiteral("<b>Auto Train</b>"), panel);
    richLabel->setGeometry(20, 60, 120, 20);
    auto *iconButton = new QPushButton(panel);
    iconButton->setObjectName(QStringLiteral("btnIcon"));
    iconButton->setGeometry(200, 100, 40, 30);
    auto *bar = new QProgressBar(panel);
    bar->setGeometry(0, 150, 200, 20);
    auto *radio = new QRadioButton(QStringLiteral("CỬA SỔ GAME LỚN"), &window);
    radio->setGeometry(0, 0, 150, 20);
    // Its blank text is listed but raises no problem, and the button is still marked.
    auto *blank = new QPushButton(QStringLiteral("   "), &window);
    blank->setObjectName(QStringLiteral("btnBlank"));
    blank->setGeometry(320, 250, 50, 20);
    auto *broken = new QLabel(QStringLiteral("To\u00C3\u00A0n"), &window);
    broken->setGeometry(320, 10, 60, 20);
    // The replacement character here would give a message if the label were audited; hiding it
    // keeps it out.
    auto *hidden = new QLabel(QStringLiteral("\uFFFD hidden"), &window);
    hidden->setObjectName(QStringLiteral("lblHidden"));
    hidden->setGeometry(0, 280, 100, 20);
    hidden->hide();
    auto *hiddenPanel = new QWidget(&window);
    hiddenPanel->setGeometry(0, 260, 100, 40);
    // The button itself is not hidden, but its hidden parent keeps it out of the texts and the
    // region.
    auto *underHidden = new QPushButton(QStringLiteral("\u00C3\u00A9 under"), hiddenPanel);
    underHidden->setObjectName(QStringLiteral("btnUnder"));
    hiddenPanel->hide();
    QWebView *web
        = addWebView(&window, QStringLiteral("Tin tức: máy chủ mới đã mở"), QStringLiteral("webView"));
    web->setGeometry(100, 220, 200, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Constructed after the window is exposed, so visibility and geometry are settled when the
    // audit walks it.
    OrreryPreviewReview review(&window);
    review.auditVisibleTexts();
    const QJsonObject report = review.findings();

    // QJsonObject::keys() is sorted, so this pins the report to exactly these six keys.
    QCOMPARE(report.keys(),
        (QStringList { QStringLiteral("font_families"), QStringLiteral("font_missing"),
            QStringLiteral("font_ok"), QStringLiteral("news_ok"), QStringLiteral("news_snippet"),
            QStringLiteral("visible_texts") }));

    const QStringList texts = stringsOf(report.value(QStringLiteral("visible_texts")));
    // Five widget texts plus the page. The rich label's markup is listed as source, not as
    // rendered text.
    QCOMPARE(texts.size(), 6);
    QCOMPARE(texts.mid(0, 5),
        (QStringList { QStringLiteral("Bắt Đầu"), QStringLiteral("<b>Auto Train</b>"),
            QStringLiteral("CỬA SỔ GAME LỚN"), QStringLiteral("   "), QStringLiteral("To\u00C3\u00A0n") }));
    // The page text is taken untrimmed.
    QCOMPARE(texts.at(5), web->page()->mainFrame()->toPlainText());
    QCOMPARE(texts.at(5).trimmed(), QStringLiteral("Tin tức: máy chủ mới đã mở"));

    // Hidden widgets and the blank button add nothing; the nameless label begins with ": ".
    QCOMPARE(stringsOf(report.value(QStringLiteral("font_missing"))),
        QStringList { QStringLiteral(": mojibake encoding (To\u00C3\u00A0n)") });
    // False here, alongside the one problem recorded in font_missing.
    QCOMPARE(report.value(QStringLiteral("font_ok")), QJsonValue(false));
    // True because the trimmed page text has 26 characters, past the 15 that news_data shows to be
    // enough.
    QCOMPARE(report.value(QStringLiteral("news_ok")), QJsonValue(true));
    QCOMPARE(report.value(QStringLiteral("news_snippet")),
        QJsonValue(QStringLiteral("Tin tức: máy chủ mới đã mở")));
    QVERIFY(!stringsOf(report.value(QStringLiteral("font_families"))).isEmpty());

    // Every control grown by 8 pixels, in window coordinates and not clipped to the window;
    // the panel, the empty label and the hidden widgets are not marked.
    QRegion expected;
    // The title sits at (20, 30) in a panel at (10, 10), so at (30, 40) in the window. Growing it
    // by 8 on each side gives (22, 32), and its 100 × 20 size becomes 116 × 36.
    expected += QRect(22, 32, 116, 36); // title
    expected += QRect(22, 62, 136, 36); // rich label
    expected += QRect(202, 102, 56, 46); // button without text
    expected += QRect(2, 152, 216, 36); // progress bar
    expected += QRect(-8, -8, 166, 36); // radio button at the corner
    expected += QRect(312, 242, 66, 36); // blank button
    expected += QRect(312, 2, 76, 36); // damaged label
    expected += QRect(92, 212, 216, 76); // web view
    // Comparing bounding rectangles first makes a mismatch print coordinates. The XOR below then
    // proves both regions are equal pixel for pixel.
    QCOMPARE(review.controls().boundingRect(), expected.boundingRect());
    QVERIFY2((review.controls() ^ expected).isEmpty(), "marked region differs from the grown controls");
}

void TestTextAudit::news_data()
{
    // pages are the visible views in top-to-bottom order; hiddenPage, when not empty, adds one
    // hidden view after them.
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("hiddenPage");
    QTest::addColumn<bool>("newsOk");
    QTest::addColumn<QString>("snippet");
    // damagedFirst says whether news0, the first view, should yield a mojibake message.
    QTest::addColumn<bool>("damagedFirst");

    // Fourteen and fifteen characters straddle the news limit: 15 passes and 14 fails, also when
    // surrounded by white space.
    const QString fourteen = QStringLiteral("Máy chủ mới mở");
    const QString fifteen = QStringLiteral("Máy chủ mới mở!");
    const QString damaged
        = QStringLiteral("M\u00C3\u00A1y ch\u00E1\u00BB\u00A7 m\u00E1\u00BB\u203Ai m\u00E1\u00BB\u0178");
    // Each piece has 14 characters, so 11 pieces give 154, and trimming the trailing space leaves
    // 153. The snippet then stops at 120.
    QString longPage;
    while (longPage.size() < 150)
        longPage += QStringLiteral("Cập nhật mới. ");
    longPage = longPage.trimmed();

    QTest::newRow("no web view") << QStringList() << QString() << false << QString() << false;
    // A hidden view is ignored entirely: news fails and the snippet stays empty.
    QTest::newRow("only a hidden web view") << QStringList() << fifteen << false << QString() << false;
    QTest::newRow("14 characters") << QStringList { fourteen } << QString() << false << fourteen << false;
    QTest::newRow("15 characters") << QStringList { fifteen } << QString() << true << fifteen << false;
    QTest::newRow("14 characters inside white space")
        << QStringList { QStringLiteral("\n   ") + fourteen + QStringLiteral("    \n") } << QString() << false
        << fourteen << false;
    QTest::newRow("15 characters inside white space")
        << QStringList { QStringLiteral("   ") + fifteen + QStringLiteral("\n\n  ") } << QString() << true
        << fifteen << false;
    QTest::newRow("15 characters and a hidden damaged page")
        << QStringList { fifteen } << damaged << true << fifteen << false;
    // A damaged page fails news even though it is long enough, but it is still quoted as the
    // snippet.
    QTest::newRow("damaged page") << QStringList { damaged } << QString() << false << damaged << true;
    // News passes if any view passes, while the snippet comes from the last visible view.
    QTest::newRow("first view passes, snippet from the last")
        << QStringList { fifteen, QStringLiteral("ngắn") } << QString() << true << QStringLiteral("ngắn")
        << false;
    QTest::newRow("last view passes")
        << QStringList { QStringLiteral("ngắn"), fifteen } << QString() << true << fifteen << false;
    // The clean second view makes news pass, and the damaged first view still records its problem
    // under news0.
    QTest::newRow("damaged view, then a clean one")
        << QStringList { damaged, fifteen } << QString() << true << fifteen << true;
    QTest::newRow("snippet of 120 characters")
        << QStringList { longPage } << QString() << true << longPage.left(120) << false;
}

void TestTextAudit::news()
{
    QFETCH(QStringList, pages);
    QFETCH(QString, hiddenPage);
    QFETCH(bool, newsOk);
    QFETCH(QString, snippet);
    QFETCH(bool, damagedFirst);

    QWidget window;
    window.resize(300, 200);
    QList<QWebView *> views;
    // Views are 50 pixels tall, stacked down the window and named news0, news1 and so on.
    for (int i = 0; i < pages.size(); ++i) {
        views.append(addWebView(&window, pages.at(i), QStringLiteral("news%1").arg(i)));
        views.last()->setGeometry(0, 50 * i, 300, 50);
    }
    if (!hiddenPage.isEmpty())
        addWebView(&window, hiddenPage, QStringLiteral("hiddenNews"))->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    OrreryPreviewReview review(&window);
    review.auditVisibleTexts();
    const QJsonObject report = review.findings();
    QCOMPARE(report.value(QStringLiteral("news_ok")), QJsonValue(newsOk));
    QCOMPARE(report.value(QStringLiteral("news_snippet")), QJsonValue(snippet));
    // A damaged page goes through the glyph audit with its own name, untrimmed.
    QStringList expectedProblems;
    if (damagedFirst) {
        // The expected excerpt is built from the frame's own plain text, so any white space the
        // page adds around the body is matched.
        const QString text = views.first()->page()->mainFrame()->toPlainText();
        expectedProblems.append(
            QStringLiteral("news0: mojibake encoding (") + text.left(60) + QLatin1Char(')'));
    }
    QCOMPARE(stringsOf(report.value(QStringLiteral("font_missing"))), expectedProblems);
    // Each visible view adds exactly one text, and the hidden view adds none.
    QCOMPARE(stringsOf(report.value(QStringLiteral("visible_texts"))).size(), pages.size());
}

// A full GUI application is needed, because the tests show widgets and load web views.
QTEST_MAIN(TestTextAudit)
#include "tst_textaudit.moc"
