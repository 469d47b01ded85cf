// The simulated update: one tick at a time, on a freshly built form.

#include "launcher/demoprogress.h"
#include "launcher/demowindow.h"
#include "ui_updater.h"

#include <QTimer>
#include <QtTest>
#include <climits>

// Every test shares this one window and form, built once in initTestCase. The ticks and loops
// below keep changing its bars and labels, so each check sets up any state it relies on rather
// than assuming a fresh form.
class DemoProgressTest : public QObject
{
    Q_OBJECT

    DemoWindow window;
    Ui::Updater ui;

private Q_SLOTS:
    void initTestCase() { ui.setupUi(&window); }

    // The rows trace the phases of a cycle: counters 0 to 19 show the connecting texts, 20 to 199
    // the download, 200 to 224 the check and 225 to 329 the completed texts, while 330 behaves
    // like 0. During the download the total bar is counter / 2 and the current bar is counter * 7
    // mod 101. For example, 44 gives 22 and 308 mod 101 = 5. The file name changes every 45 ticks
    // over four names, so 180 / 45 = 4 wraps back to the first.
    void tick_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");

        const QString connecting1 = QStringLiteral("Đang kết nối máy chủ cập nhật…");
        const QString connecting2 = QStringLiteral("Đang kiểm tra phiên bản client");
        const QString checking1 = QStringLiteral("Đang kiểm tra dữ liệu…");
        const QString checking2 = QStringLiteral("Xác minh tập tin hoàn tất");
        const QString complete1 = QStringLiteral("Cập nhật hoàn tất · Sẵn sàng vào game");
        const QString complete2 = QStringLiteral("Bản trình diễn · Kéo nền để di chuyển");

        QTest::newRow("0") << 0 << 0 << 0 << connecting1 << connecting2;
        QTest::newRow("1") << 1 << 0 << 7 << connecting1 << connecting2;
        QTest::newRow("19") << 19 << 9 << 32 << connecting1 << connecting2;
        QTest::newRow("20") << 20 << 10 << 39 << QStringLiteral("Đang tải: data/world.pak")
                            << QStringLiteral("10%  ·  10.4 MB/s  ·  DEMO");
        QTest::newRow("44") << 44 << 22 << 5 << QStringLiteral("Đang tải: data/world.pak")
                            << QStringLiteral("22%  ·  9.6 MB/s  ·  DEMO");
        QTest::newRow("45") << 45 << 22 << 12 << QStringLiteral("Đang tải: data/skills.pak")
                            << QStringLiteral("22%  ·  9.7 MB/s  ·  DEMO");
        QTest::newRow("90") << 90 << 45 << 24 << QStringLiteral("Đang tải: ui/interface.pak")
                            << QStringLiteral("45%  ·  11.0 MB/s  ·  DEMO");
        QTest::newRow("135") << 135 << 67 << 36 << QStringLiteral("Đang tải: sound/battle.pak")
                             << QStringLiteral("67%  ·  9.1 MB/s  ·  DEMO");
        QTest::newRow("179") << 179 << 89 << 41 << QStringLiteral("Đang tải: sound/battle.pak")
                             << QStringLiteral("89%  ·  10.3 MB/s  ·  DEMO");
        QTest::newRow("180 wraps to the first file")
            << 180 << 90 << 48 << QStringLiteral("Đang tải: data/world.pak")
            << QStringLiteral("90%  ·  10.4 MB/s  ·  DEMO");
        QTest::newRow("199") << 199 << 99 << 80 << QStringLiteral("Đang tải: data/world.pak")
                             << QStringLiteral("99%  ·  9.1 MB/s  ·  DEMO");
        QTest::newRow("200") << 200 << 100 << 100 << checking1 << checking2;
        QTest::newRow("224") << 224 << 100 << 100 << checking1 << checking2;
        QTest::newRow("225") << 225 << 100 << 100 << complete1 << complete2;
        QTest::newRow("329") << 329 << 100 << 100 << complete1 << complete2;
        QTest::newRow("330 starts over") << 330 << 0 << 0 << connecting1 << connecting2;
        // The speed always keeps its one decimal.
        QTest::newRow("38") << 38 << 19 << 64 << QStringLiteral("Đang tải: data/world.pak")
                            << QStringLiteral("19%  ·  9.0 MB/s  ·  DEMO");
        // Rows 38, 48 and 58 land on whole speeds below ten and at or above ten, so both the
        // one-digit and the two-digit forms must keep their trailing ".0".
        QTest::newRow("48") << 48 << 24 << 33 << QStringLiteral("Đang tải: data/skills.pak")
                            << QStringLiteral("24%  ·  10.0 MB/s  ·  DEMO");
        QTest::newRow("58") << 58 << 29 << 2 << QStringLiteral("Đang tải: data/skills.pak")
                            << QStringLiteral("29%  ·  11.0 MB/s  ·  DEMO");
    }

    void tick()
    {
        QFETCH(int, counter);
        QFETCH(int, total);
        QFETCH(int, current);
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        // Disabled first, so the final check proves that the tick itself enabled the start button
        // rather than some state left over from an earlier row.
        ui.btnStartGame->setEnabled(false);
        // A copy, since the tick advances the counter it is given; the fetched row value stays as
        // the data gives it.
        int value = counter;
        tickDemoProgress(&ui, &value);
        QCOMPARE(ui.downloadProgress_Total->value(), total);
        QCOMPARE(ui.downloadProgress_Current->value(), current);
        QCOMPARE(ui.lblUpdateMsg1->text(), line1);
        QCOMPARE(ui.lblUpdateMsg2->text(), line2);
        QVERIFY(ui.btnStartGame->isEnabled()); // every tick enables it again
    }

    // Runs three full cycles on one counter and records the bar pairs of the first cycle; every
    // later tick n must match tick n mod cycleLength of that record. The second line never reads
    // 100% because the download text shows only below counter 200, where the total bar tops out at
    // 199 / 2 = 99.
    void cycleRepeatsAndNeverShowsHundredPercent()
    {
        int counter = 0;
        QVector<QPair<int, int>> firstCycle;
        for (int n = 0; n < 3 * DemoProgress::cycleLength; ++n) {
            tickDemoProgress(&ui, &counter);
            const QPair<int, int> bars(
                ui.downloadProgress_Total->value(), ui.downloadProgress_Current->value());
            if (n < DemoProgress::cycleLength)
                firstCycle.append(bars);
            else
                QCOMPARE(bars, firstCycle.at(n % DemoProgress::cycleLength));
            QVERIFY(!ui.lblUpdateMsg2->text().contains(QStringLiteral("100%")));
        }
    }

    void counterNeverOverflows()
    {
        // Years of running leave the counter near its limit; the cycle must go on undisturbed.
        int counter = INT_MAX;
        // The counter's position in the cycle at INT_MAX. The first tick must show the current bar
        // for that step: 100 from step 200 on, and step * 7 mod 101 before it, as in the data
        // rows.
        const int step = INT_MAX % DemoProgress::cycleLength;
        tickDemoProgress(&ui, &counter);
        QCOMPARE(ui.downloadProgress_Current->value(), step >= 200 ? 100 : (step * 7) % 101);
        for (int n = 1; n <= DemoProgress::cycleLength; ++n) {
            tickDemoProgress(&ui, &counter);
            // After each tick the counter stays between 1 and cycleLength, so it is folded into
            // the cycle instead of growing. The total bar then follows (step + n) mod cycleLength,
            // halved and capped at 100.
            QVERIFY(counter > 0 && counter <= DemoProgress::cycleLength);
            const int expected = (step + n) % DemoProgress::cycleLength;
            QCOMPARE(ui.downloadProgress_Total->value(), qMin(expected / 2, 100));
        }
    }

    void toggleFlipsEveryNinetyMillisecondTimer()
    {
        // Three timers on the window: one running at tickInterval, one stopped at tickInterval and
        // one running at 40 ms. Only the first two have the interval the toggle looks for.
        QTimer running(&window);
        running.start(DemoProgress::tickInterval);
        QTimer stopped(&window);
        stopped.setInterval(DemoProgress::tickInterval);
        QTimer other(&window);
        other.start(40);

        // Both tickInterval timers flip, the stopped one starting with its interval kept, while
        // the 40 ms timer keeps running.
        toggleDemoTimers(&ui, &window);
        QVERIFY(!running.isActive());
        QVERIFY(stopped.isActive());
        QVERIFY(other.isActive());
        // The text belongs to the last 90 ms timer found.
        QCOMPARE(ui.btnStartStop->text(), QStringLiteral("Dừng Lại"));
        QCOMPARE(stopped.interval(), DemoProgress::tickInterval);
    }

    // A freshly built window holding no tickInterval timer gives the toggle nothing to flip, so
    // the start-stop button keeps whatever text it had.
    void toggleWithoutTimersChangesNothing()
    {
        DemoWindow bare;
        Ui::Updater bareUi;
        bareUi.setupUi(&bare);
        bareUi.btnStartStop->setText(QStringLiteral("unchanged"));
        toggleDemoTimers(&bareUi, &bare);
        QCOMPARE(bareUi.btnStartStop->text(), QStringLiteral("unchanged"));
    }
};

QTEST_MAIN(DemoProgressTest)
#include "tst_demoprogress.moc"
