// The review run in-process on a small window whose controls keep changing: which frames count
// as different backgrounds, and which of the window's timers the review freezes.

#include "review/orrerypreviewreview.h"
#include "testsupport.h"

#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The window under review. Its status label and bar change every 20 ms on a timer of their
// own; its background changes colour every 30 ms only when `animated`.
struct Scene
{
    QWidget window;
    QTimer *demo = nullptr; // marked as the demo progress, on a panel: deeper in the tree
    QTimer *controls = nullptr; // without the mark
    QTimer *background = nullptr; // marked false
    int tick = 0;

    explicit Scene(bool animated)
    {
        window.setObjectName(QStringLiteral("scene"));
        window.resize(240, 160);
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(QColor(20, 40, 60)));
        auto *panel = new QWidget(&window);
        panel->setGeometry(0, 100, 240, 60);
        auto *status = new QLabel(QStringLiteral("Tick 0"), panel);
        status->setGeometry(20, 10, 120, 20);
        auto *bar = new QProgressBar(&window);
        bar->setGeometry(20, 20, 150, 20);

        demo = new QTimer(panel);
        demo->setProperty("orreryDemoProgress", QVariant(true));
        demo->start(50);

        controls = new QTimer(&window);
        QObject::connect(controls, &QTimer::timeout, &window, [this, status, bar] {
            ++tick;
            status->setText(QStringLiteral("Tick %1").arg(tick));
            bar->setValue(tick % 101);
        });
        controls->start(20);

        background = new QTimer(&window);
        background->setProperty("orreryDemoProgress", QVariant(false));
        if (animated) {
            QObject::connect(background, &QTimer::timeout, &window,
                [this] { window.setPalette(QPalette(QColor(20, 40, (60 + 7 * tick) % 256))); });
        }
        background->start(30);
    }
};

} // namespace

class ReviewCaptureTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backgroundAndTimers_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::newRow("still background, changing controls") << false;
        QTest::newRow("animated background, changing controls") << true;
    }

    void backgroundAndTimers()
    {
        QFETCH(bool, animated);
        QTemporaryDir output;
        QVERIFY(output.isValid());
        qputenv("ORRERY_REVIEW_OUTPUT", QFile::encodeName(output.path()));

        Scene scene(animated);
        scene.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
        QElapsedTimer sinceCreation;
        sinceCreation.start();
        OrreryPreviewReview *review = nullptr;
        const QList<TestSupport::SingleShot> shots = TestSupport::singleShotsStartedBy(
            [&review, &scene] { review = new OrreryPreviewReview(&scene.window); });
        // It starts 900 ms after its creation.
        QCOMPARE(shots, (QList<TestSupport::SingleShot> { { 900, Qt::PreciseTimer } }));

        // As in the program: the review ends the application's event loop with its exit code.
        QCOMPARE(TestSupport::execUntilExit(30000), 0);

        // A capture every 120 ms, the last of 24 no sooner than the start and 24 intervals.
        QCOMPARE(review->captureTimer().interval(), 120);
        QVERIFY2(sinceCreation.nsecsElapsed() >= (900 + 24 * 120) * 1000000LL,
            qPrintable(QString::number(sinceCreation.elapsed())));

        const QJsonObject report = review->findings();
        QCOMPARE(report.value(QStringLiteral("frames")), QJsonValue(24));
        const int unique = report.value(QStringLiteral("background_unique_frames")).toInt();
        if (animated)
            QVERIFY2(unique > 1 && unique <= 24, qPrintable(QString::number(unique)));
        else
            QCOMPARE(unique, 1);
        QCOMPARE(report.value(QStringLiteral("background_animated")), QJsonValue(animated));

        // The controls really changed between the frames that were compared.
        const QImage first(output.filePath(QStringLiteral("frame-000.png")));
        QVERIFY(!first.isNull());
        QVERIFY(first != QImage(output.filePath(QStringLiteral("frame-023.png"))));

        // Only the marked timer is frozen.
        QVERIFY(!scene.demo->isActive());
        QVERIFY(scene.controls->isActive());
        QVERIFY(scene.background->isActive());
    }
};

QTEST_MAIN(ReviewCaptureTest)
#include "tst_reviewcapture.moc"
