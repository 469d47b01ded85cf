// "--verify": the real program's passing run and its unwritable report, and stage A in process on
// launchers broken in one way each, to see the verdict, the report and the actions that always run.

#include "launcher/assembly.h"
#include "launcher/demowindow.h"
#include "launcher/velmoraframe.h"
#include "review/verify.h"
#include "testsupport.h"
#include "ui_updater.h"

#include <QtTest>

#include <map>
#include <memory>

using TestSupport::contentOf;
using TestSupport::CurrentDirectory;
using TestSupport::ScopedMount;
using TestSupport::writeFile;

namespace {

// Generous: a sanitized build on a loaded two-core machine starts slowly.
const int runTimeoutMs = 60000;

const QByteArray passingReport("{\n"
                               "    \"animation_frames_differ\": true,\n"
                               "    \"controls_drag_icon_alpha\": true,\n"
                               "    \"passed\": true\n"
                               "}\n");
const QByteArray failedChecksReport("{\n"
                                    "    \"animation_frames_differ\": true,\n"
                                    "    \"controls_drag_icon_alpha\": false,\n"
                                    "    \"passed\": false\n"
                                    "}\n");
const QByteArray stillFramesReport("{\n"
                                   "    \"animation_frames_differ\": false,\n"
                                   "    \"controls_drag_icon_alpha\": true,\n"
                                   "    \"passed\": false\n"
                                   "}\n");

const QStringList allFiles { QStringLiteral("verification.json"), QStringLiteral("verify-frame-a.png"),
    QStringLiteral("verify-frame-b.png") };

// The ways a launcher is broken before stage A runs.
enum class Breakage {
    None,
    NoIcon,
    NotTranslucent,
    DemoPaused,
    StartStopInert,
    StartStopStuckPaused,
    Radio800Disabled,
    RadiosNotExclusive,
    StartGameWithoutDemo,
    DragFurtherRight,
    DragFurtherDown,
    StillBackground,
    ExtraTimers
};

// Sits in front of the window's drag filter and hands it every mouse move of the window
// shifted by `further`.
class DragSpoiler : public QObject
{
public:
    DragSpoiler(QWidget *window, const QPoint &further)
        : window(window)
        , further(further)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != window || event->type() != QEvent::MouseMove || resending)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        QMouseEvent moved(QEvent::MouseMove, mouse->localPos() + further, mouse->screenPos() + further,
            mouse->button(), mouse->buttons(), mouse->modifiers());
        resending = true;
        QCoreApplication::sendEvent(window, &moved);
        resending = false;
        return true;
    }

private:
    QWidget *window;
    QPointF further;
    bool resending = false;
};

// A "--verify" run of the real program in a directory of its own, which a mount may make read-only.
struct VerifyRun
{
    QTemporaryDir dir;
    std::unique_ptr<ScopedMount> mount;
    std::unique_ptr<TestSupport::StartedProgram> program;

    void start()
    {
        program = std::make_unique<TestSupport::StartedProgram>(
            QStringList { QStringLiteral("--verify") }, dir.path());
    }
};

const QByteArray earlierReport("{\n    \"passed\": false\n}\n");

} // namespace

Q_DECLARE_METATYPE(Breakage)

class VerifyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The real program's runs start together here and go on while stage A runs in process; the
    // tests that check them come last.
    void initTestCase()
    {
        for (const bool earlierFiles : { false, true }) {
            VerifyRun &run = passingRuns[earlierFiles];
            QVERIFY(run.dir.isValid());
            if (earlierFiles) {
                for (const QString &name : allFiles)
                    QVERIFY(
                        writeFile(run.dir.filePath(name), QByteArray(200, '#'))); // longer than the report
            }
            run.start();
        }
        for (const bool readOnlyDirectory : { false, true }) {
            VerifyRun &run = unwritableRuns[readOnlyDirectory];
            QVERIFY(run.dir.isValid());
            const QString reportPath = run.dir.filePath(QStringLiteral("verification.json"));
            if (!readOnlyDirectory)
                QVERIFY(writeFile(reportPath, earlierReport));
            const QStringList options = readOnlyDirectory
                ? QStringList { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                      QStringLiteral("ro,size=1m"), QStringLiteral("tmpfs") }
                : QStringList { QStringLiteral("--bind"), QStringLiteral("-o"), QStringLiteral("ro"),
                      reportPath };
            run.mount
                = std::make_unique<ScopedMount>(options, readOnlyDirectory ? run.dir.path() : reportPath);
            if (run.mount->mounted)
                run.start();
        }
    }

    // The program ends before its directory's mount and the directory itself go.
    void cleanupTestCase()
    {
        passingRuns.clear();
        unwritableRuns.clear();
    }

    void stageAInProcess_data()
    {
        QTest::addColumn<Breakage>("breakage");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<int>("radio800Clicks");
        QTest::addColumn<bool>("checked1024");
        QTest::addColumn<QString>("startStopText");
        QTest::addColumn<QString>("statusLine2");
        QTest::addColumn<QPoint>("moved");

        const QString running = QStringLiteral("Dừng Lại");
        const QString paused = QStringLiteral("Chạy Lại");
        const QString demo = QStringLiteral("DEMO · Không khởi chạy game thật");
        const QPoint dragged(35, 20);
        QTest::newRow("intact") << Breakage::None << 0 << passingReport << 1 << true << running << demo
                                << dragged;
        QTest::newRow("no icon") << Breakage::NoIcon << 1 << failedChecksReport << 1 << true << running
                                 << demo << dragged;
        QTest::newRow("not translucent")
            << Breakage::NotTranslucent << 1 << failedChecksReport << 1 << true << running << demo << dragged;
        // The first click resumes instead of pausing, the second pauses again.
        QTest::newRow("demo paused") << Breakage::DemoPaused << 1 << failedChecksReport << 1 << true << paused
                                     << demo << dragged;
        // The first click leaves the text alone; the second check alone would pass.
        QTest::newRow("start/stop does nothing")
            << Breakage::StartStopInert << 1 << failedChecksReport << 1 << true << running << demo << dragged;
        // Every click ends on "Chạy Lại": the first check alone would pass.
        QTest::newRow("start/stop stuck on pause")
            << Breakage::StartStopStuckPaused << 1 << failedChecksReport << 1 << true << paused << demo
            << dragged;
        // A disabled button ignores click(): the 800 choice never becomes checked.
        QTest::newRow("800 cannot be checked") << Breakage::Radio800Disabled << 1 << failedChecksReport << 0
                                               << true << running << demo << dragged;
        // Checking 800 leaves 1024 checked; clicking 1024 then unchecks it.
        QTest::newRow("radio buttons not exclusive")
            << Breakage::RadiosNotExclusive << 1 << failedChecksReport << 1 << false << running << demo
            << dragged;
        // The search is case-sensitive: "demo" is not "DEMO".
        QTest::newRow("status line 2 without DEMO")
            << Breakage::StartGameWithoutDemo << 1 << failedChecksReport << 1 << true << running
            << QStringLiteral("demo · Không khởi chạy game thật") << dragged;
        // One pixel off in a single direction: both coordinates count.
        QTest::newRow("dragged a pixel too far right")
            << Breakage::DragFurtherRight << 1 << failedChecksReport << 1 << true << running << demo
            << QPoint(36, 20);
        QTest::newRow("dragged a pixel too far down") << Breakage::DragFurtherDown << 1 << failedChecksReport
                                                      << 1 << true << running << demo << QPoint(35, 21);
        // Without the animated frame nothing moves between the two pictures.
        QTest::newRow("still background")
            << Breakage::StillBackground << 1 << stillFramesReport << 1 << true << running << demo << dragged;
        // A 90 ms timer deep in the tree, which only stage A's own search stops, and a 91 ms
        // one, which it must leave running.
        QTest::newRow("extra timers")
            << Breakage::ExtraTimers << 0 << passingReport << 1 << true << running << demo << dragged;
    }

    void stageAInProcess()
    {
        QFETCH(Breakage, breakage);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, report);
        QFETCH(int, radio800Clicks);
        QFETCH(bool, checked1024);
        QFETCH(QString, startStopText);
        QFETCH(QString, statusLine2);
        QFETCH(QPoint, moved);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        Ui::Updater ui;
        DemoWindow window;
        assembleLauncher(&window, &ui);
        window.move(60, 40);
        window.show();
        QCoreApplication::processEvents(QEventLoop::AllEvents);

        QScopedPointer<DragSpoiler> dragSpoiler;
        switch (breakage) {
        case Breakage::None:
            break;
        case Breakage::NoIcon:
            window.setWindowIcon(QIcon());
            QVERIFY(window.windowIcon().isNull());
            break;
        case Breakage::NotTranslucent:
            window.setAttribute(Qt::WA_TranslucentBackground, false);
            break;
        case Breakage::DemoPaused:
            ui.btnStartStop->click();
            QCOMPARE(ui.btnStartStop->text(), QStringLiteral("Chạy Lại"));
            break;
        case Breakage::StartStopInert:
            QVERIFY(QObject::disconnect(ui.btnStartStop, &QAbstractButton::clicked, nullptr, nullptr));
            break;
        case Breakage::StartStopStuckPaused:
            QObject::connect(ui.btnStartStop, &QAbstractButton::clicked,
                [&ui] { ui.btnStartStop->setText(QStringLiteral("Chạy Lại")); });
            break;
        case Breakage::Radio800Disabled:
            ui.rbtnResolution800->setEnabled(false);
            break;
        case Breakage::RadiosNotExclusive:
            ui.rbtnResolution800->setAutoExclusive(false);
            ui.rbtnResolution1024->setAutoExclusive(false);
            break;
        case Breakage::StartGameWithoutDemo:
            QObject::connect(ui.btnStartGame, &QAbstractButton::clicked,
                [&ui] { ui.lblUpdateMsg2->setText(QStringLiteral("demo · Không khởi chạy game thật")); });
            break;
        case Breakage::DragFurtherRight:
            dragSpoiler.reset(new DragSpoiler(&window, QPoint(1, 0)));
            break;
        case Breakage::DragFurtherDown:
            dragSpoiler.reset(new DragSpoiler(&window, QPoint(0, 1)));
            break;
        case Breakage::StillBackground: {
            auto *frame = window.findChild<VelmoraFrame *>(QStringLiteral("velmoraAnimatedFrame"));
            QVERIFY(frame);
            frame->hide();
            // Only the frame may tell the two pictures apart: the controls keep their plain look
            // whatever the shared pointer and the window's focus do in between.
            const auto widgets = window.findChildren<QWidget *>();
            for (QWidget *widget : widgets) {
                widget->clearFocus();
                widget->setFocusPolicy(Qt::NoFocus);
                widget->setAttribute(Qt::WA_TransparentForMouseEvents);
                widget->setAttribute(Qt::WA_UnderMouse, false);
            }
            break;
        }
        case Breakage::ExtraTimers:
            (new QTimer(ui.downloadProgress_Total))->start(90);
            (new QTimer(ui.downloadProgress_Total))->start(91);
            break;
        }
        QList<QTimer *> otherRunning;
        const auto timersBefore = window.findChildren<QTimer *>();
        for (QTimer *timer : timersBefore) {
            if (timer->interval() != 90 && timer->isActive())
                otherRunning << timer;
        }

        int clicks800 = 0;
        int clicks1024 = 0;
        int startStopClicks = 0;
        int startGameClicks = 0;
        QObject::connect(ui.rbtnResolution800, &QAbstractButton::clicked, [&clicks800] { ++clicks800; });
        QObject::connect(ui.rbtnResolution1024, &QAbstractButton::clicked, [&clicks1024] { ++clicks1024; });
        QObject::connect(
            ui.btnStartStop, &QAbstractButton::clicked, [&startStopClicks] { ++startStopClicks; });
        QObject::connect(
            ui.btnStartGame, &QAbstractButton::clicked, [&startGameClicks] { ++startGameClicks; });
        const QPoint before = window.pos();

        CurrentDirectory inDir(dir.path());
        QVERIFY(inDir.changed);
        QElapsedTimer sinceStageA;
        sinceStageA.start();
        const QList<TestSupport::SingleShot> shots
            = TestSupport::singleShotsStartedBy([&window, &ui] { verifyStageA(&window, &ui); });

        // Stage B is the one delayed call, its second picture 650 ms after the first.
        QCOMPARE(shots, (QList<TestSupport::SingleShot> { { 650, Qt::PreciseTimer } }));

        // Everything of stage A has happened before the event loop runs again.
        QCOMPARE(clicks800, radio800Clicks);
        QCOMPARE(clicks1024, 1);
        QCOMPARE(startStopClicks, 2);
        QCOMPARE(startGameClicks, 1);
        QCOMPARE(window.pos(), before + moved);
        QCOMPARE(ui.rbtnResolution1024->isChecked(), checked1024);
        QCOMPARE(ui.rbtnResolution800->isChecked(), !checked1024);
        QCOMPARE(ui.btnStartStop->text(), startStopText);
        QCOMPARE(ui.lblUpdateMsg2->text(), statusLine2);
        const auto timers = window.findChildren<QTimer *>();
        for (const QTimer *timer : timers)
            QVERIFY(timer->interval() != 90 || !timer->isActive());
        for (const QTimer *timer : qAsConst(otherRunning))
            QVERIFY(timer->isActive());
        QCOMPARE(TestSupport::entriesOf(dir.path()), QStringList { QStringLiteral("verify-frame-a.png") });

        // Stage B ends the application's loop with the verdict, as in the program.
        const int code = TestSupport::execUntilExit(runTimeoutMs);

        QCOMPARE(code, exitCode);
        QVERIFY2(sinceStageA.nsecsElapsed() >= 650 * 1000000LL,
            qPrintable(QString::number(sinceStageA.elapsed())));
        QCOMPARE(contentOf(dir.filePath(QStringLiteral("verification.json"))), report);
        QCOMPARE(TestSupport::entriesOf(dir.path()), allFiles);
        QCOMPARE(QImage(dir.filePath(QStringLiteral("verify-frame-b.png")), "PNG").size(), QSize(960, 640));
    }

    void passingRun_data()
    {
        QTest::addColumn<bool>("earlierFiles");
        QTest::newRow("empty directory") << false;
        QTest::newRow("earlier files replaced") << true;
    }

    void passingRun()
    {
        QFETCH(bool, earlierFiles);
        VerifyRun &started = passingRuns[earlierFiles];
        const QTemporaryDir &dir = started.dir;
        const auto run = started.program->finish(runTimeoutMs);

        QVERIFY(run.finished);
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(TestSupport::entriesOf(dir.path()), allFiles);
        const QByteArray report = contentOf(dir.filePath(QStringLiteral("verification.json")));
        QCOMPARE(report.size(), 98);
        QCOMPARE(report, passingReport);
        QImage first;
        QImage second;
        QVERIFY(first.load(dir.filePath(QStringLiteral("verify-frame-a.png")), "PNG"));
        QVERIFY(second.load(dir.filePath(QStringLiteral("verify-frame-b.png")), "PNG"));
        QCOMPARE(first.size(), QSize(960, 640));
        QCOMPARE(second.size(), QSize(960, 640));
        QVERIFY(first != second);
    }

    void reportNotWritable_data()
    {
        QTest::addColumn<bool>("readOnlyDirectory");
        QTest::newRow("read-only report file") << false;
        QTest::newRow("read-only directory") << true;
    }

    void reportNotWritable()
    {
        QFETCH(bool, readOnlyDirectory);
        VerifyRun &started = unwritableRuns[readOnlyDirectory];
        if (!started.program)
            QSKIP("cannot mount read-only here");
        const QTemporaryDir &dir = started.dir;
        const auto run = started.program->finish(runTimeoutMs);

        QVERIFY(run.finished);
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 0); // the verdict, not the report's fate
        if (readOnlyDirectory) {
            QCOMPARE(TestSupport::entriesOf(dir.path()), QStringList {});
        } else {
            QCOMPARE(contentOf(dir.filePath(QStringLiteral("verification.json"))), earlierReport);
            QCOMPARE(TestSupport::entriesOf(dir.path()), allFiles); // the pictures could be written
        }
    }

private:
    std::map<bool, VerifyRun> passingRuns; // by whether earlier files were there
    std::map<bool, VerifyRun> unwritableRuns; // by whether the whole directory is read-only
};

QTEST_MAIN(VerifyTest)
#include "tst_verify.moc"
