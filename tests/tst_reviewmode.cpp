// The window's side of "--orrery-review": how the window is shown, whether it takes the keyboard
// focus, and when the one review object comes into being, with the option on the command line and
// without it.

#include "launcher/assembly.h"
#include "launcher/demowindow.h"
#include "review/orrerypreviewreview.h"
#include "ui_updater.h"

#include <QTemporaryDir>
#include <QVector>
#include <QtTest>

namespace {

const char reviewOption[] = "--orrery-review";

// The application's command line. QCoreApplication::arguments() reads the very argc and argv
// it was built with, so one extra argument kept after the others can be shown and hidden.
struct CommandLine
{
    int count = 0;
    int plain = 0; // the arguments without the option
    QVector<char *> values;

    void setReview(bool on) { count = plain + (on ? 1 : 0); }
};

int reviewObjects(const QWidget &window)
{
    int count = 0;
    const QList<QObject *> objects = window.findChildren<QObject *>();
    for (QObject *object : objects)
        count += dynamic_cast<OrreryPreviewReview *>(object) != nullptr;
    return count;
}

} // namespace

class ReviewModeTest : public QObject
{
    Q_OBJECT

public:
    explicit ReviewModeTest(CommandLine *commandLine)
        : commandLine(commandLine)
    { }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(output.isValid());
        // A review object creates its output directory as soon as it exists.
        qputenv("ORRERY_REVIEW_OUTPUT", QFile::encodeName(output.path()));
    }

    void cleanup() { commandLine->setReview(false); }

    void windowSide_data()
    {
        QTest::addColumn<bool>("review");
        QTest::newRow("with the option") << true;
        QTest::newRow("without the option") << false;
    }

    // The whole window, built as start-up builds it: the form makes it application-modal, and
    // X11 activates a modal window whenever it is mapped.
    void windowSide()
    {
        QFETCH(bool, review);
        commandLine->setReview(review);
        QCOMPARE(QCoreApplication::arguments().contains(QStringLiteral("--orrery-review")), review);

        DemoWindow window;
        QCOMPARE(window.testAttribute(Qt::WA_ShowWithoutActivating), review);
        QCOMPARE(window.windowOpacity(), review ? 0.0 : 1.0);
        Ui::Updater ui;
        assembleLauncher(&window, &ui);
        // Not yet: the review starts with a window that has been built and shown.
        QCOMPARE(reviewObjects(window), 0);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowOpacity(), review ? 0.0 : 1.0);
        if (review) {
            // Long enough for the plain window to become active; nothing may activate this one.
            QTest::qWait(500);
            QVERIFY(!window.isActiveWindow());
            QVERIFY(!QApplication::focusWidget());
        } else {
            QVERIFY(QTest::qWaitForWindowActive(&window));
        }
        // The window's focus child is set when it is first activated and kept after that, so other
        // programs taking the focus on the shared display meanwhile do not hide it.
        QCOMPARE(window.focusWidget(), review ? nullptr : ui.btnStartGame);
        QCOMPARE(reviewObjects(window), review ? 1 : 0);
    }

private:
    CommandLine *commandLine;
    QTemporaryDir output;
};

int main(int argc, char *argv[])
{
    CommandLine commandLine;
    commandLine.count = argc;
    commandLine.values = QVector<char *>(argv, argv + argc);
    commandLine.values << nullptr << nullptr;
    QApplication app(commandLine.count, commandLine.values.data());
    // The application may have taken its own options out of the list.
    commandLine.plain = commandLine.count;
    commandLine.values[commandLine.plain] = const_cast<char *>(reviewOption);
    commandLine.values[commandLine.plain + 1] = nullptr;
    app.setAttribute(Qt::AA_Use96Dpi, true);
    ReviewModeTest test(&commandLine);
    return QTest::qExec(&test, commandLine.plain, commandLine.values.data());
}

#include "tst_reviewmode.moc"
