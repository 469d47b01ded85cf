// The form "Updater" as setupUi builds it: tree, geometry, fonts, palettes, settings, texts and sheets.

#include "launcher/demowindow.h"
#include "ui_updater.h"

#include <QHash>
#include <QTest>
#include <QTranslator>
#include <QWebView>

#include <memory>

namespace {

// The 25 members in declaration order.
QVector<QWidget *> membersOf(const Ui::Updater &ui)
{
    // Parallel to memberNames: both lists share one order, so an index found in memberNames picks
    // the matching pointer here. Index 0 is the central widget.
    return { ui.centralWidget, ui.lblUpdateMsg2, ui.releaseNotes, ui.streamedMessages, ui.btnStartGame,
        ui.lblUpdateMsg1, ui.btnStartStop, ui.btnExit, ui.webView, ui.btnHide, ui.btnBatAuto,
        ui.downloadProgress_Total, ui.downloadProgress_Current, ui.rbtnResolution1024, ui.rbtnResolution800,
        ui.btnOpenConfigDlg, ui.toolButton_fan_1, ui.lblCurrentProcess, ui.lblTotalProcess, ui.label,
        ui.btnOpenAutoPK, ui.tia2, ui.since, ui.tia1, ui.since_2 };
}

QStringList memberNames()
{
    // The object names setupUi gives, in the same order as membersOf. The data rows of most tests
    // are named from this list and matched back through it.
    return { QStringLiteral("centralWidget"), QStringLiteral("lblUpdateMsg2"), QStringLiteral("releaseNotes"),
        QStringLiteral("streamedMessages"), QStringLiteral("btnStartGame"), QStringLiteral("lblUpdateMsg1"),
        QStringLiteral("btnStartStop"), QStringLiteral("btnExit"), QStringLiteral("webView"),
        QStringLiteral("btnHide"), QStringLiteral("btnBatAuto"), QStringLiteral("downloadProgress_Total"),
        QStringLiteral("downloadProgress_Current"), QStringLiteral("rbtnResolution1024"),
        QStringLiteral("rbtnResolution800"), QStringLiteral("btnOpenConfigDlg"),
        QStringLiteral("toolButton_fan_1"), QStringLiteral("lblCurrentProcess"),
        QStringLiteral("lblTotalProcess"), QStringLiteral("label"), QStringLiteral("btnOpenAutoPK"),
        QStringLiteral("tia2"), QStringLiteral("since"), QStringLiteral("tia1"), QStringLiteral("since_2") };
}

// The style sheets that retranslateUi sets repolish the widgets, and the stylesheet style then
// overlays their fonts and palettes. retranslateUi sets the window title first, so the fonts
// and palettes that setupUi itself gave are recorded when the title changes for the first time.
class SheetlessRecorder : public QObject
{
public:
    explicit SheetlessRecorder(QMainWindow *window)
        : window(window)
    {
        // The filter goes on before setupUi runs, which is why BuiltForm constructs its recorder
        // ahead of calling setupUi.
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the first title change counts; later ones and every other event pass through
        // untouched. Recording centralWidget and its direct children covers all 25 members, since
        // childOrder shows every other member is a direct child of centralWidget.
        if (watched == window && event->type() == QEvent::WindowTitleChange && !recorded) {
            recorded = true;
            QWidget *central = window->centralWidget();
            record(central);
            for (QWidget *child : central->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                record(child);
        }
        return false;
    }

    bool recorded = false;
    QHash<const QWidget *, QFont> fonts;
    QHash<const QWidget *, QPalette> palettes;
    QHash<const QWidget *, bool> ownFont;
    QHash<const QWidget *, bool> ownPalette;

private:
    // Stores the widget's current font and palette, and whether each was set on the widget itself
    // rather than inherited.
    void record(const QWidget *widget)
    {
        fonts.insert(widget, widget->font());
        palettes.insert(widget, widget->palette());
        ownFont.insert(widget, widget->testAttribute(Qt::WA_SetFont));
        ownPalette.insert(widget, widget->testAttribute(Qt::WA_SetPalette));
    }

    QMainWindow *window;
};

// A window built the way the program builds it, with the recorder watching.
struct BuiltForm
{
    // Members are built in declaration order: the window first, then the recorder watching it, and
    // only then setupUi in the body. The recorder is therefore in place when retranslateUi first
    // changes the title.
    BuiltForm()
        : recorder(&window)
    {
        ui.setupUi(&window);
    }

    QWidget *member(const QString &name) const
    {
        // Returns null for a name outside memberNames, since indexOf gives -1 there.
        const int index = memberNames().indexOf(name);
        return index < 0 ? nullptr : membersOf(ui).at(index);
    }

    DemoWindow window;
    SheetlessRecorder recorder;
    Ui::Updater ui;
};

enum class FormFont { None, Status, TextBrowser, StartButton, BoldButton, PlainButton, Progress };
enum class FormPalette { None, Status, TextBrowser };

// The font of each kind, made from a default font by the same calls in the same order.
QFont formFont(FormFont kind)
{
    // Starts from a default font, so only the properties set below count as resolved. For None the
    // font stays wholly unresolved, and the widget takes everything from its parent.
    QFont font;
    switch (kind) {
    case FormFont::None:
        break;
    case FormFont::Status:
        font.setPointSize(8);
        font.setBold(true);
        // setWeight after setBold decides the final weight, so the calls keep the order the form
        // uses.
        font.setWeight(75);
        break;
    case FormFont::TextBrowser:
        font.setPointSize(10);
        break;
    case FormFont::StartButton:
        font.setPointSize(12);
        font.setBold(true);
        font.setWeight(75);
        break;
    case FormFont::BoldButton:
        font.setBold(true);
        font.setWeight(75);
        break;
    case FormFont::PlainButton:
        font.setBold(false);
        font.setWeight(50);
        break;
    case FormFont::Progress:
        font.setFamily(QStringLiteral("MS Shell Dlg 2"));
        font.setPointSize(8);
        font.setBold(false);
        font.setItalic(false);
        // Family, size, weight and italic are all set, making this the one font whose resolve mask
        // covers family, size, weight and style, as the fonts test checks.
        font.setWeight(9);
        break;
    }
    return font;
}

struct PaletteEntry
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    QBrush brush;
};

// Every brush of a palette kind, group by group and role by role.
QVector<PaletteEntry> formPaletteEntries(FormPalette kind)
{
    // Status yields 3 roles in each of 3 groups, 9 entries; TextBrowser yields 5 roles in each of
    // 3 groups, 15 entries. None yields an empty list, so its palette has no brush set.
    const QVector<QPalette::ColorGroup> groups = { QPalette::Active, QPalette::Inactive, QPalette::Disabled };
    QVector<PaletteEntry> entries;
    if (kind == FormPalette::Status) {
        const QBrush status(QColor(244, 207, 143, 255), Qt::SolidPattern);
        for (QPalette::ColorGroup group : groups) {
            for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
                entries.append({ group, role, status });
        }
    } else if (kind == FormPalette::TextBrowser) {
        const QBrush lightGrey(QColor(202, 202, 202, 255), Qt::SolidPattern);
        const QBrush grey(QColor(200, 200, 200, 255), Qt::SolidPattern);
        const QBrush darkGrey(QColor(120, 120, 120, 255), Qt::SolidPattern);
        const QBrush noBrush(QColor(0, 0, 0, 255), Qt::NoBrush);
        for (QPalette::ColorGroup group : groups) {
            // In the Disabled group the window text, text and button text use the dark grey.
            // Bright text keeps the light grey in every group, and the base brush is NoBrush
            // throughout.
            const bool disabled = group == QPalette::Disabled;
            entries.append({ group, QPalette::WindowText, disabled ? darkGrey : lightGrey });
            entries.append({ group, QPalette::Text, disabled ? darkGrey : lightGrey });
            entries.append({ group, QPalette::BrightText, lightGrey });
            entries.append({ group, QPalette::ButtonText, disabled ? darkGrey : grey });
            entries.append({ group, QPalette::Base, noBrush });
        }
    }
    return entries;
}

QPalette formPalette(FormPalette kind)
{
    // A default palette with only the entries' brushes set, so its resolve mask covers exactly the
    // listed group and role pairs.
    QPalette palette;
    for (const PaletteEntry &entry : formPaletteEntries(kind))
        palette.setBrush(entry.group, entry.role, entry.brush);
    return palette;
}

// A new widget of the class, for the defaults that the form leaves alone.
std::unique_ptr<QWidget> freshWidget(const QByteArray &className)
{
    // Keyed by the class name the meta-object reports. centralWidget falls through to a plain
    // QWidget, the class members_data gives it.
    if (className == "QLabel")
        return std::make_unique<QLabel>();
    if (className == "QTextBrowser")
        return std::make_unique<QTextBrowser>();
    if (className == "QPushButton")
        return std::make_unique<QPushButton>();
    if (className == "QRadioButton")
        return std::make_unique<QRadioButton>();
    if (className == "QProgressBar")
        return std::make_unique<QProgressBar>();
    if (className == "QWebView")
        return std::make_unique<QWebView>();
    return std::make_unique<QWidget>();
}

QString buttonSheet(const QString &colour, int pixels)
{
    // The chained arg calls fill %1 with the colour and %2 with the pixel size. Each colour used
    // is seven characters and each size two digits, so every button sheet comes out at the same
    // 360 characters listed in texts_data.
    return QStringLiteral("QPushButton{background:transparent;border:1px solid transparent;border-radius:8px;"
                          "color:%1;font:bold %2px \"Times New Roman\";padding:0;} "
                          "QPushButton:hover,QPushButton:focus{background:rgba(255,226,160,45);"
                          "border-color:#efc778;} QPushButton:pressed{background:rgba(30,0,0,85);"
                          "padding-top:2px;} QPushButton:disabled{color:#9b8569;background:rgba(20,0,0,55);}")
        .arg(colour)
        .arg(pixels);
}

// The form's style sheets, written out independently of the form.
struct FormSheets
{
    // Written apart from the form, so the tests compare the form's sheets against separately typed
    // text, with the lengths in texts_data as a second check.
    const QString central
        = QStringLiteral("QWidget#centralWidget{background:transparent;border:0;} QLabel{color:#dfd7bf;}");
    const QString status = QStringLiteral("QLabel{background:transparent;color:#fff0d2;font:11px Tahoma;}");
    const QString start = buttonSheet(QStringLiteral("#7a130b"), 31);
    const QString action = buttonSheet(QStringLiteral("#fff0c8"), 21);
    const QString titleBar = buttonSheet(QStringLiteral("#fff0c8"), 23);
    const QString news = QStringLiteral("QWebView{background:transparent;border:0;}");
    const QString progress = QStringLiteral(
        "QProgressBar{background:#2b0305;border:1px solid #efc778;border-radius:4px;color:transparent;} "
        "QProgressBar::chunk{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #ffe18c,stop:.25 "
        "#ff4b26,stop:.65 #c20b10,stop:1 #7b0006);border-radius:3px;}");
    const QString radio = QStringLiteral(
        "QRadioButton{color:#ffedce;background:transparent;font:bold 11px Tahoma;spacing:7px;} "
        "QRadioButton::indicator{width:16px;height:16px;border:2px solid #efc778;border-radius:10px;"
        "background:#340707;} QRadioButton::indicator:checked{background:qradialgradient(cx:.5,cy:.5,"
        "radius:.5,fx:.5,fy:.5,stop:0 #fff1b2,stop:.35 #ffae46,stop:.6 #c51b0b,stop:1 #360000);} "
        "QRadioButton:hover{color:white;}");
    const QString link = QStringLiteral(
        "QPushButton{color:#dfc78f;border:0;background:transparent;text-align:left;font:12px Tahoma;}");
    const QString label = QStringLiteral("QLabel\n{\n\tmargin:0;\n\tborder :0;\n border-radius: 10px;\n}");
    const QString tia2 = tiaSheet(QStringLiteral("tia2"));
    const QString since = QStringLiteral("image:url(:/data/Res/UI_QUARRYGATE/banquyen.png)");
    const QString tia1 = tiaSheet(QStringLiteral("tia1"));
    const QString since2 = QStringLiteral("image:url(:/data/Res/UI_QUARRYGATE/since.png)");

private:
    static QString tiaSheet(const QString &picture)
    {
        // Both picture names, tia1 and tia2, are four characters long, so both sheets are 110
        // characters.
        return QStringLiteral("QLabel { \nbackground: url(:/data/Res/UI_QUARRYGATE/%1.png);\n"
                              "background-repeat: no-repeat;\ncolor: #f4cf8f;\n }")
            .arg(picture);
    }
};

// Marks every text that goes through QCoreApplication::translate and records the requests.
// The mark is a CSS comment, so marked sheets still parse.
class MarkingTranslator : public QTranslator
{
public:
    // One call to translate: the context and source text as strings, whether any disambiguation
    // pointer was passed, and the plural count.
    struct Request
    {
        QString context;
        QString source;
        bool disambiguation;
        int n;
    };

    // Prefixing a CSS comment keeps marked sheets parseable while making every translated value
    // differ visibly from its source.
    static QString marked(const QString &text) { return QStringLiteral("/*tr*/") + text; }

    QString translate(
        const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        // Appended in call order, which translationRequests compares against the order in which
        // retranslateUi sets values.
        requests.append(
            { QString::fromUtf8(context), QString::fromUtf8(sourceText), disambiguation != nullptr, n });
        return marked(QString::fromUtf8(sourceText));
    }

    bool isEmpty() const override { return false; }

    // Mutable because translate is const, yet it must record every request.
    mutable QVector<Request> requests;
};

} // namespace

Q_DECLARE_METATYPE(FormFont)
Q_DECLARE_METATYPE(FormPalette)

class FormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void members_data();
    void members();
    void childOrder();
    void stackingOrder();
    void pushButtonsByClass();
    void windowSettings();
    void windowName_data();
    void windowName();
    void fonts_data();
    void fonts();
    void palettes_data();
    void palettes();
    void policies_data();
    void policies();
    void progressBars_data();
    void progressBars();
    void otherSettings();
    void radioButtons();
    void texts_data();
    void texts();
    void translationRequests();

private:
    std::unique_ptr<BuiltForm> built; // after setupUi only, never shown or changed
    std::unique_ptr<BuiltForm> shown; // the same, then shown
    std::unique_ptr<BuiltForm> translated; // built while a marking translator was installed
    MarkingTranslator translator;
};

void FormTest::initTestCase()
{
    // The recorder must have fired during setupUi, or the fonts and palettes tests would find
    // nothing recorded.
    built = std::make_unique<BuiltForm>();
    QVERIFY(built->recorder.recorded);
    // A second form that is shown, with pending events processed so that visibility and layout
    // take effect before members checks them.
    shown = std::make_unique<BuiltForm>();
    shown->window.show();
    QCoreApplication::processEvents();
    QVERIFY(shown->window.isVisible());

    // Installed only while the third form is built, so only that form's values get marked. Only
    // its requests, plus any that Qt makes on install and removal, are recorded.
    QCoreApplication::installTranslator(&translator);
    translated = std::make_unique<BuiltForm>();
    QCoreApplication::removeTranslator(&translator);
}

void FormTest::cleanupTestCase()
{
    // Freed in the reverse order of creation.
    translated.reset();
    shown.reset();
    built.reset();
}

void FormTest::members_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<QRect>("geometry"); // invalid: set by the main window's layout
    QTest::addColumn<bool>("visible");

    // The placeholder geometry shared by every hidden member.
    const QRect hidden(0, 0, 1, 1);
    const QStringList names = memberNames();
    // Each row is tagged with the member's name, which members later compares with objectName, and
    // carries the member's index in memberNames.
    const auto row = [&names](const char *name, const char *className, const QRect &geometry, bool visible) {
        const QString member = QString::fromLatin1(name);
        QTest::newRow(name) << names.indexOf(member) << QByteArray(className) << geometry << visible;
    };
    row("centralWidget", "QWidget", QRect(), true);
    row("lblUpdateMsg2", "QLabel", QRect(430, 395, 381, 15), true);
    row("releaseNotes", "QTextBrowser", hidden, false);
    row("streamedMessages", "QTextBrowser", hidden, false);
    row("btnStartGame", "QPushButton", QRect(395, 500, 174, 48), true);
    row("lblUpdateMsg1", "QLabel", QRect(430, 353, 381, 15), true);
    row("btnStartStop", "QPushButton", QRect(732, 514, 97, 27), true);
    row("btnExit", "QPushButton", QRect(899, 141, 24, 24), true);
    row("webView", "QWebView", QRect(393, 218, 378, 111), true);
    row("btnHide", "QPushButton", QRect(859, 141, 24, 24), true);
    row("btnBatAuto", "QPushButton", QRect(258, 514, 103, 27), true);
    row("downloadProgress_Total", "QProgressBar", QRect(430, 373, 381, 9), true);
    row("downloadProgress_Current", "QProgressBar", QRect(430, 416, 381, 9), true);
    row("rbtnResolution1024", "QRadioButton", QRect(475, 442, 160, 18), true);
    row("rbtnResolution800", "QRadioButton", QRect(651, 442, 170, 18), true);
    row("btnOpenConfigDlg", "QPushButton", QRect(606, 514, 98, 27), true);
    row("toolButton_fan_1", "QLabel", hidden, false);
    row("lblCurrentProcess", "QPushButton", hidden, false);
    row("lblTotalProcess", "QPushButton", hidden, false);
    row("label", "QLabel", hidden, false);
    row("btnOpenAutoPK", "QPushButton", QRect(137, 514, 94, 27), true);
    row("tia2", "QLabel", hidden, false);
    row("since", "QLabel", hidden, false);
    row("tia1", "QLabel", hidden, false);
    row("since_2", "QLabel", hidden, false);
}

void FormTest::members()
{
    QFETCH(int, index);
    QFETCH(QByteArray, className);
    QFETCH(QRect, geometry);
    QFETCH(bool, visible);

    QCOMPARE(membersOf(built->ui).size(), 25);
    QVERIFY(index >= 0);
    // For both the never-shown and the shown form, each member must have the listed class and the
    // row's name, and be a child widget rather than a window. The central widget hangs off the
    // window; the rest hang off centralWidget at their fixed geometry.
    for (const BuiltForm *form : { built.get(), shown.get() }) {
        QWidget *widget = membersOf(form->ui).at(index);
        QVERIFY(widget);
        QCOMPARE(QByteArray(widget->metaObject()->className()), className);
        QCOMPARE(widget->objectName(), QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(widget->isWindow(), false);
        if (index == 0) {
            QCOMPARE(widget->parentWidget(), static_cast<QWidget *>(const_cast<DemoWindow *>(&form->window)));
        } else {
            QCOMPARE(widget->parentWidget(), form->ui.centralWidget);
            QCOMPARE(widget->geometry(), geometry);
        }
        // Explicitly hidden from the start, not merely unshown.
        QCOMPARE(widget->isHidden(), !visible);
    }

    // Only on the shown form does actual visibility follow isHidden, and by then the central
    // widget has been laid out to fill the window's rect.
    QWidget *onScreen = membersOf(shown->ui).at(index);
    QCOMPARE(onScreen->isVisibleTo(&shown->window), visible);
    QCOMPARE(onScreen->isVisible(), visible);
    if (index == 0)
        QCOMPARE(onScreen->geometry(), shown->window.rect());
}

void FormTest::childOrder()
{
    // Every direct child of centralWidget, in creation order, must be a widget and match the
    // member list minus centralWidget itself. A layout or any other non-widget among the children
    // fails the first check.
    const QVector<QWidget *> expected = membersOf(built->ui).mid(1);
    QVector<QWidget *> children;
    for (QObject *child : built->ui.centralWidget->children()) {
        QVERIFY2(child->isWidgetType(), qPrintable(child->objectName()));
        children.append(static_cast<QWidget *>(child));
    }
    QCOMPARE(children, expected);
    QCOMPARE(built->window.centralWidget(), built->ui.centralWidget);
}

void FormTest::stackingOrder()
{
    // Pile all 24 children on one spot and peel them off from the top: each in turn must be the
    // one under the point, from since_2 down to lblUpdateMsg2.
    BuiltForm form;
    QWidget *central = form.ui.centralWidget;
    // Sized so the point (30, 30) lies inside the central widget and inside every child's 40 by 40
    // box at (10, 10).
    central->resize(960, 640);
    const QVector<QWidget *> children = membersOf(form.ui).mid(1);
    for (QWidget *child : children) {
        child->setGeometry(10, 10, 40, 40);
        child->setVisible(true);
    }
    // childAt returns the deepest widget, such as a viewport inside a text browser, so the lambda
    // climbs to the direct child of centralWidget that holds it.
    const auto topmostAt = [central](const QPoint &point) -> QWidget * {
        QWidget *hit = central->childAt(point);
        while (hit && hit->parentWidget() != central)
            hit = hit->parentWidget();
        return hit;
    };
    // Siblings created later stack above earlier ones. Walking from the last member down and
    // hiding each one after its check therefore exposes the next, and once all are hidden nothing
    // is under the point.
    for (int i = children.size() - 1; i >= 0; --i) {
        QCOMPARE(topmostAt(QPoint(30, 30)), children.at(i));
        children.at(i)->setVisible(false);
    }
    QCOMPARE(topmostAt(QPoint(30, 30)), static_cast<QWidget *>(nullptr));
}

void FormTest::pushButtonsByClass()
{
    const Ui::Updater &ui = built->ui;
    const QList<QPushButton *> expected = { ui.btnStartGame, ui.btnStartStop, ui.btnExit, ui.btnHide,
        ui.btnBatAuto, ui.btnOpenConfigDlg, ui.lblCurrentProcess, ui.lblTotalProcess, ui.btnOpenAutoPK };
    // findChildren lists in creation order, so all nine push buttons, lblCurrentProcess and
    // lblTotalProcess among them, appear in declaration order. Showing the window must not add or
    // remove any.
    QCOMPARE(built->window.findChildren<QPushButton *>(), expected);
    QCOMPARE(shown->window.findChildren<QPushButton *>().size(), 9);

    // By class: 9 push buttons, 8 labels, 2 text browsers, 2 progress bars, 2 radio buttons, 1 web view.
    QCOMPARE(built->window.findChildren<QLabel *>().size(), 8);
    QCOMPARE(built->window.findChildren<QTextBrowser *>().size(), 2);
    QCOMPARE(built->window.findChildren<QProgressBar *>().size(), 2);
    QCOMPARE(built->window.findChildren<QRadioButton *>().size(), 2);
    QCOMPARE(built->window.findChildren<QWebView *>().size(), 1);
}

void FormTest::windowSettings()
{
    const DemoWindow &window = built->window;
    // setupUi names the window and sets its modality, its 960 by 640 size and a font whose only
    // resolved property is a 6-point size.
    QCOMPARE(window.objectName(), QStringLiteral("Updater"));
    QCOMPARE(window.windowModality(), Qt::ApplicationModal);
    QCOMPARE(window.size(), QSize(960, 640));
    QCOMPARE(window.font().pointSize(), 6);
    QCOMPARE(window.font().resolve(), uint(QFont::SizeResolved));
    QVERIFY(window.testAttribute(Qt::WA_SetFont));
    QVERIFY(window.hasMouseTracking());
    QCOMPARE(window.contextMenuPolicy(), Qt::NoContextMenu);
    QVERIFY(!window.windowIcon().isNull());
    // The icon must supply a full 256 by 256 pixmap when asked for one.
    QCOMPARE(window.windowIcon().pixmap(256, 256).size(), QSize(256, 256));
    QCOMPARE(window.styleSheet(), QString());
    QVERIFY(window.isAnimated());
    QCOMPARE(window.windowTitle(), QStringLiteral("Velmora \u2014 Tessaly"));
    // The dash is a single character, so the title is seven letters, a space, the dash, a space
    // and seven letters: 17.
    QCOMPARE(window.windowTitle().size(), 17);
    QCOMPARE(window.centralWidget(), built->ui.centralWidget);
    QCOMPARE(built->ui.centralWidget->windowType(), Qt::Widget);
}

void FormTest::windowName_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    // setupUi sets the window's object name only when it has none, so a given name is kept;
    // centralWidget is named in either case.
    QTest::newRow("unnamed") << QString() << QStringLiteral("Updater");
    QTest::newRow("named") << QStringLiteral("launcherWindow") << QStringLiteral("launcherWindow");
}

void FormTest::windowName()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    DemoWindow window;
    window.setObjectName(given);
    Ui::Updater ui;
    ui.setupUi(&window);
    QCOMPARE(window.objectName(), expected);
    QCOMPARE(ui.centralWidget->objectName(), QStringLiteral("centralWidget"));
}

void FormTest::fonts_data()
{
    QTest::addColumn<FormFont>("kind");
    QTest::newRow("centralWidget") << FormFont::None;
    QTest::newRow("lblUpdateMsg2") << FormFont::Status;
    QTest::newRow("releaseNotes") << FormFont::TextBrowser;
    QTest::newRow("streamedMessages") << FormFont::TextBrowser;
    QTest::newRow("btnStartGame") << FormFont::StartButton;
    QTest::newRow("lblUpdateMsg1") << FormFont::Status;
    QTest::newRow("btnStartStop") << FormFont::BoldButton;
    QTest::newRow("btnExit") << FormFont::BoldButton;
    QTest::newRow("webView") << FormFont::None;
    QTest::newRow("btnHide") << FormFont::BoldButton;
    QTest::newRow("btnBatAuto") << FormFont::None;
    QTest::newRow("downloadProgress_Total") << FormFont::None;
    QTest::newRow("downloadProgress_Current") << FormFont::Progress;
    QTest::newRow("rbtnResolution1024") << FormFont::None;
    QTest::newRow("rbtnResolution800") << FormFont::None;
    QTest::newRow("btnOpenConfigDlg") << FormFont::PlainButton;
    QTest::newRow("toolButton_fan_1") << FormFont::None;
    QTest::newRow("lblCurrentProcess") << FormFont::None;
    QTest::newRow("lblTotalProcess") << FormFont::None;
    QTest::newRow("label") << FormFont::None;
    QTest::newRow("btnOpenAutoPK") << FormFont::PlainButton;
    QTest::newRow("tia2") << FormFont::None;
    QTest::newRow("since") << FormFont::None;
    QTest::newRow("tia1") << FormFont::None;
    QTest::newRow("since_2") << FormFont::None;
}

void FormTest::fonts()
{
    QFETCH(FormFont, kind);
    const QWidget *widget = built->member(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(widget);
    const SheetlessRecorder &recorder = built->recorder;
    QVERIFY(recorder.fonts.contains(widget));

    // Only the listed properties are resolved; the rest comes from the window through centralWidget,
    // whose point size the widget's mask reports as inherited.
    const QFont inherited = built->window.font();
    const QFont expected = formFont(kind);
    const QFont actual = recorder.fonts.value(widget);
    // ownFont mirrors WA_SetFont, which must hold exactly where setupUi gave the widget a font of
    // its own.
    QCOMPARE(recorder.ownFont.value(widget), kind != FormFont::None);
    QCOMPARE(actual.resolve(), expected.resolve() | inherited.resolve());
    QCOMPARE(actual, expected.resolve(inherited));
    QCOMPARE(actual.pointSize(), expected.resolve(inherited).pointSize());

    if (kind == FormFont::Progress) {
        // This one is not overridden by any sheet, so it reads back the same after setupUi.
        for (const QFont &font : { actual, widget->font() }) {
            QCOMPARE(font.family(), QStringLiteral("MS Shell Dlg 2"));
            QCOMPARE(font.pointSize(), 8);
            QCOMPARE(font.weight(), 9);
            QCOMPARE(font.italic(), false);
            QCOMPARE(font.style(), QFont::StyleNormal);
            QCOMPARE(font.resolve(),
                uint(QFont::FamilyResolved | QFont::SizeResolved | QFont::WeightResolved
                    | QFont::StyleResolved));
        }
    }
}

void FormTest::palettes_data()
{
    QTest::addColumn<FormPalette>("kind");
    const QStringList names = memberNames();
    for (const QString &name : names) {
        FormPalette kind = FormPalette::None;
        // lblUpdateMsg1 and lblUpdateMsg2 share the status palette and the two text browsers the
        // grey one; every other member gets none.
        if (name.startsWith(QLatin1String("lblUpdateMsg")))
            kind = FormPalette::Status;
        else if (name == QLatin1String("releaseNotes") || name == QLatin1String("streamedMessages"))
            kind = FormPalette::TextBrowser;
        QTest::newRow(qPrintable(name)) << kind;
    }
}

void FormTest::palettes()
{
    QFETCH(FormPalette, kind);
    const QWidget *widget = built->member(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(widget);
    const SheetlessRecorder &recorder = built->recorder;
    QVERIFY(recorder.palettes.contains(widget));
    const QPalette actual = recorder.palettes.value(widget);

    QCOMPARE(recorder.ownPalette.value(widget), kind != FormPalette::None);
    // Checks each listed brush by style and by RGBA value, tagging a failure with its group and
    // role numbers.
    for (const PaletteEntry &entry : formPaletteEntries(kind)) {
        const QByteArray where = QByteArray::number(entry.group) + '/' + QByteArray::number(entry.role);
        const QBrush brush = actual.brush(entry.group, entry.role);
        QVERIFY2(brush.style() == entry.brush.style(), where.constData());
        QVERIFY2(brush.color().rgba() == entry.brush.color().rgba(), where.constData());
    }
    // Nothing beyond the listed brushes: the rest is the application's palette.
    const QPalette expected = formPalette(kind);
    // Equal masks and equal palettes show that no brush was set beyond the listed ones.
    QCOMPARE(actual.resolve(), expected.resolve());
    QVERIFY(actual == expected);

    // The text browsers carry no sheet, so their palette reads back unchanged after setupUi.
    if (kind == FormPalette::TextBrowser)
        QVERIFY(widget->palette() == expected);
}

void FormTest::policies_data()
{
    QTest::addColumn<bool>("fixedSize");
    QTest::addColumn<bool>("noFocus");
    QTest::addColumn<bool>("pointingHand");
    const QStringList fixed = { QStringLiteral("centralWidget"), QStringLiteral("releaseNotes"),
        QStringLiteral("streamedMessages") };
    const QStringList noFocus
        = { QStringLiteral("downloadProgress_Total"), QStringLiteral("downloadProgress_Current") };
    const QStringList hands = { QStringLiteral("btnStartGame"), QStringLiteral("btnStartStop"),
        QStringLiteral("btnExit"), QStringLiteral("btnHide"), QStringLiteral("btnBatAuto"),
        QStringLiteral("btnOpenConfigDlg"), QStringLiteral("btnOpenAutoPK") };
    for (const QString &name : memberNames())
        QTest::newRow(qPrintable(name))
            << fixed.contains(name) << noFocus.contains(name) << hands.contains(name);
}

void FormTest::policies()
{
    QFETCH(bool, fixedSize);
    QFETCH(bool, noFocus);
    QFETCH(bool, pointingHand);
    const QWidget *widget = built->member(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(widget);
    // A newly made widget of the same class supplies the defaults that every unlisted setting must
    // match.
    const std::unique_ptr<QWidget> fresh = freshWidget(widget->metaObject()->className());

    const QSizePolicy policy = widget->sizePolicy();
    if (fixedSize) {
        QCOMPARE(policy.horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(policy.verticalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(policy.horizontalStretch(), 0);
        QCOMPARE(policy.verticalStretch(), 0);
        QCOMPARE(policy.controlType(), QSizePolicy::DefaultType);
        // Only the two policies and the stretches are set; height-for-width stays at the class
        // default.
        QCOMPARE(policy.hasHeightForWidth(), fresh->sizePolicy().hasHeightForWidth());
        QCOMPARE(policy.hasWidthForHeight(), false);
    } else {
        QVERIFY(policy == fresh->sizePolicy());
    }

    QCOMPARE(widget->focusPolicy(), noFocus ? Qt::NoFocus : fresh->focusPolicy());
    // WA_SetCursor must hold only on the seven listed buttons. lblCurrentProcess and
    // lblTotalProcess, though push buttons, keep the default cursor.
    QCOMPARE(widget->testAttribute(Qt::WA_SetCursor), pointingHand);
    if (pointingHand)
        QCOMPARE(widget->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(widget->isEnabled());
    QCOMPARE(widget->toolTip(), QString());
}

void FormTest::progressBars_data()
{
    QTest::addColumn<Qt::Alignment>("alignment");
    QTest::addColumn<bool>("ownLayoutDirection");
    QTest::newRow("downloadProgress_Total") << Qt::Alignment(Qt::AlignLeft | Qt::AlignTop) << false;
    // Only the current bar sets its layout direction, to the same left-to-right the other bar
    // inherits. The attribute tells them apart while the direction reads the same.
    QTest::newRow("downloadProgress_Current") << Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter) << true;
}

void FormTest::progressBars()
{
    QFETCH(Qt::Alignment, alignment);
    QFETCH(bool, ownLayoutDirection);
    // qobject_cast gives null for anything that is not a progress bar, so the check below catches
    // a row naming the wrong member.
    const auto *bar
        = qobject_cast<QProgressBar *>(built->member(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(bar);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->isTextVisible(), false);
    QCOMPARE(bar->format(), QStringLiteral("%p%"));
    QCOMPARE(bar->alignment(), alignment);
    QCOMPARE(bar->orientation(), Qt::Horizontal);
    QCOMPARE(bar->invertedAppearance(), false);
    QCOMPARE(bar->textDirection(), QProgressBar::TopToBottom);
    QCOMPARE(bar->focusPolicy(), Qt::NoFocus);
    QCOMPARE(bar->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(bar->testAttribute(Qt::WA_SetLayoutDirection), ownLayoutDirection);
    QCOMPARE(bar->autoFillBackground(), false);
}

void FormTest::otherSettings()
{
    const Ui::Updater &ui = built->ui;
    for (QLabel *status : { ui.lblUpdateMsg2, ui.lblUpdateMsg1 })
        QCOMPARE(status->alignment(), Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    for (QTextBrowser *browser : { ui.releaseNotes, ui.streamedMessages }) {
        QCOMPARE(browser->frameShape(), QFrame::NoFrame);
        QCOMPARE(browser->lineWidth(), 0);
        QCOMPARE(browser->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(browser->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // The text browsers start with no content and the news view at about:blank.
        QVERIFY(browser->document()->isEmpty());
    }
    QCOMPARE(ui.webView->url(), QUrl(QStringLiteral("about:blank")));
}

void FormTest::radioButtons()
{
    QVERIFY(built->ui.rbtnResolution1024->isChecked());
    QVERIFY(!built->ui.rbtnResolution800->isChecked());

    // A separate form, so the checking and unchecking below leave the shared one untouched.
    BuiltForm form;
    QRadioButton *large = form.ui.rbtnResolution1024;
    QRadioButton *small = form.ui.rbtnResolution800;
    QVERIFY(large->autoExclusive());
    QVERIFY(small->autoExclusive());
    // Auto-exclusive buttons exclude each other only among siblings, so both must share a parent
    // for the switching below to work.
    QCOMPARE(large->parentWidget(), small->parentWidget());
    small->setChecked(true);
    QVERIFY(!large->isChecked());
    large->setChecked(true);
    QVERIFY(!small->isChecked());
    // Exclusive: the checked one cannot be unchecked on its own.
    large->setChecked(false);
    QVERIFY(large->isChecked());
}

void FormTest::texts_data()
{
    QTest::addColumn<QByteArray>("property"); // "text", "format" or empty for none
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("textLength");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("sheetLength");
    QTest::addColumn<bool>("sheetTranslated"); // false: a fixed sheet that setupUi sets

    const FormSheets sheets;
    const QByteArray text("text");
    const QByteArray format("format");
    const QByteArray none;
    // Lengths are given independently of the literals, so an unnormalised or mistyped text shows.
    QTest::newRow("centralWidget") << none << QString() << 0 << sheets.central << 78 << true;
    QTest::newRow("lblUpdateMsg2") << text << QString() << 0 << sheets.status << 62 << true;
    // The text browsers have no text property to check and no sheet: the property name is empty
    // and the sheet is empty.
    QTest::newRow("releaseNotes") << none << QString() << 0 << QString() << 0 << false;
    QTest::newRow("streamedMessages") << none << QString() << 0 << QString() << 0 << false;
    QTest::newRow("btnStartGame") << text << QStringLiteral("Bắt Đầu") << 7 << sheets.start << 360 << true;
    QTest::newRow("lblUpdateMsg1") << text << QStringLiteral("Sẵn sàng kiểm tra cập nhật") << 26
                                   << sheets.status << 62 << true;
    QTest::newRow("btnStartStop") << text << QStringLiteral("Chạy Lại") << 8 << sheets.action << 360 << true;
    QTest::newRow("btnExit") << text << QStringLiteral("\u00d7") << 1 << sheets.titleBar << 360 << true;
    QTest::newRow("webView") << none << QString() << 0 << sheets.news << 42 << true;
    QTest::newRow("btnHide") << text << QStringLiteral("\u2212") << 1 << sheets.titleBar << 360 << true;
    QTest::newRow("btnBatAuto") << text << QStringLiteral("Auto Train") << 10 << sheets.action << 360 << true;
    QTest::newRow("downloadProgress_Total")
        << format << QStringLiteral("%p%") << 3 << sheets.progress << 246 << true;
    QTest::newRow("downloadProgress_Current")
        << format << QStringLiteral("%p%") << 3 << sheets.progress << 246 << true;
    QTest::newRow("rbtnResolution1024")
        << text << QStringLiteral("CỬA SỔ GAME LỚN") << 15 << sheets.radio << 389 << true;
    QTest::newRow("rbtnResolution800")
        << text << QStringLiteral("CỬA SỔ GAME NHỎ") << 15 << sheets.radio << 389 << true;
    QTest::newRow("btnOpenConfigDlg")
        << text << QStringLiteral("Cấu Hình") << 8 << sheets.action << 360 << true;
    // toolButton_fan_1 gets no sheet, and its empty text makes no translation request.
    QTest::newRow("toolButton_fan_1") << text << QString() << 0 << QString() << 0 << false;
    QTest::newRow("lblCurrentProcess")
        << text << QStringLiteral("Hiện tại") << 8 << sheets.link << 92 << true;
    QTest::newRow("lblTotalProcess") << text << QStringLiteral("Toàn bộ") << 7 << sheets.link << 92 << true;
    // The sheets of label, tia1, tia2, since and since_2 are set in setupUi itself, so the marking
    // translator leaves them unchanged.
    QTest::newRow("label") << text << QString() << 0 << sheets.label << 55 << false;
    QTest::newRow("btnOpenAutoPK") << text << QStringLiteral("Auto PK") << 7 << sheets.action << 360 << true;
    QTest::newRow("tia2") << text << QString() << 0 << sheets.tia2 << 110 << false;
    QTest::newRow("since") << text << QString() << 0 << sheets.since << 48 << false;
    QTest::newRow("tia1") << text << QString() << 0 << sheets.tia1 << 110 << false;
    QTest::newRow("since_2") << text << QString() << 0 << sheets.since2 << 45 << false;
}

void FormTest::texts()
{
    QFETCH(QByteArray, property);
    QFETCH(QString, text);
    QFETCH(int, textLength);
    QFETCH(QString, sheet);
    QFETCH(int, sheetLength);
    QFETCH(bool, sheetTranslated);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    const QWidget *widget = built->member(name);
    const QWidget *marked = translated->member(name);
    QVERIFY(widget);
    QVERIFY(marked);

    // The literal must be as long as stated and already in composed normal form, so a decomposed
    // accent shows up as a length mismatch.
    QCOMPARE(text.size(), textLength);
    QCOMPARE(text.normalized(QString::NormalizationForm_C), text);
    QCOMPARE(sheet.size(), sheetLength);
    QCOMPARE(widget->styleSheet(), sheet);
    // In the translated form, sheets set through retranslateUi come back marked, while fixed
    // sheets stay as they are.
    QCOMPARE(marked->styleSheet(), sheetTranslated ? MarkingTranslator::marked(sheet) : sheet);
    // Rows with no property name skip the text checks.
    if (!property.isEmpty()) {
        const QVariant value = widget->property(property.constData());
        QVERIFY(value.isValid());
        QCOMPARE(value.toString(), text);
        // Empty texts are set as they are, without a translation request.
        QCOMPARE(marked->property(property.constData()).toString(),
            text.isEmpty() ? text : MarkingTranslator::marked(text));
    }
}

void FormTest::translationRequests()
{
    // One request per non-empty value of retranslateUi, in the order it sets them; the sheets that
    // setupUi sets and the empty texts make none.
    const FormSheets sheets;
    // The title comes first. For most members the text precedes the sheet, but lblCurrentProcess
    // and lblTotalProcess set the sheet first, and lblUpdateMsg2 and webView contribute only their
    // sheets. That makes 32 values in all.
    const QStringList expected = { QStringLiteral("Velmora \u2014 Tessaly"), sheets.central, sheets.status,
        QStringLiteral("Bắt Đầu"), sheets.start, QStringLiteral("Sẵn sàng kiểm tra cập nhật"), sheets.status,
        QStringLiteral("Chạy Lại"), sheets.action, QStringLiteral("\u00d7"), sheets.titleBar, sheets.news,
        QStringLiteral("\u2212"), sheets.titleBar, QStringLiteral("Auto Train"), sheets.action,
        QStringLiteral("%p%"), sheets.progress, QStringLiteral("%p%"), sheets.progress,
        QStringLiteral("CỬA SỔ GAME LỚN"), sheets.radio, QStringLiteral("CỬA SỔ GAME NHỎ"), sheets.radio,
        QStringLiteral("Cấu Hình"), sheets.action, sheets.link, QStringLiteral("Hiện tại"), sheets.link,
        QStringLiteral("Toàn bộ"), QStringLiteral("Auto PK"), sheets.action };
    // Qt asks for its own texts too (the application's layout direction); those have other contexts.
    QStringList sources;
    // Requests in other contexts must not repeat any of the form's sources. Only requests in the
    // form's own context are kept, in arrival order.
    for (const MarkingTranslator::Request &request : qAsConst(translator.requests)) {
        if (request.context != QLatin1String("Updater")) {
            QVERIFY2(!expected.contains(request.source), qPrintable(request.context));
            continue;
        }
        // The form passes no disambiguation and no plural count; QCoreApplication::translate gives
        // -1 when no count is passed.
        QCOMPARE(request.disambiguation, false);
        QCOMPARE(request.n, -1);
        sources.append(request.source);
    }
    QCOMPARE(sources.size(), expected.size());
    // Compared one by one, so a failure names the first differing index.
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(sources.at(i) == expected.at(i), qPrintable(QString::number(i)));

    QCOMPARE(translated->window.windowTitle(),
        MarkingTranslator::marked(QStringLiteral("Velmora \u2014 Tessaly")));
    // Without a translator every value is its source text.
    QCOMPARE(built->window.windowTitle(), QStringLiteral("Velmora \u2014 Tessaly"));
}

QTEST_MAIN(FormTest)
#include "tst_form.moc"
