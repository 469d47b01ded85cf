// Which self-checks a command line selects: an option counts only as an argument exactly equal to
// it, at any position; "--verify" wins over "--snapshot"; "--orrery-review" stands beside either.
// And how long after start-up the timed one runs.

#include "launcher/demowindow.h"
#include "review/selfcheck.h"
#include "testsupport.h"

#include <QtTest>

// Registers the enum with the meta-type system so it can be a QTest column type and be read back
// with QFETCH; without it addColumn<SelfCheckMode> does not compile.
Q_DECLARE_METATYPE(SelfCheckMode)

using TestSupport::SingleShot;

// Two groups of rows: modes feeds argument lists to selfCheckModes and checks the timed mode and
// the review flag it picks, and schedule checks which single-shot timer scheduleSelfCheck starts
// for each timed mode.
class SelfCheckModeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modes_data()
    {
        // The arguments after the program name, in order.
        QTest::addColumn<QStringList>("options");
        // The timed self-check the arguments must select, None when neither option is present
        // exactly.
        QTest::addColumn<SelfCheckMode>("timed");
        // Whether the review is selected, independently of the timed mode.
        QTest::addColumn<bool>("review");

        const QString verify = QStringLiteral("--verify");
        const QString snapshot = QStringLiteral("--snapshot");
        const QString review = QStringLiteral("--orrery-review");
        const QString extra = QStringLiteral("extra");
        // What QString::fromLocal8Bit makes of a byte that is no UTF-8.
        const QChar replacement(0xFFFD);
        // Short alias so the many rows that select no timed check stay on one line.
        const auto none = SelfCheckMode::None;

        QTest::newRow("no option") << QStringList {} << none << false;
        QTest::newRow("--verify") << QStringList { verify } << SelfCheckMode::Verify << false;
        QTest::newRow("--snapshot") << QStringList { snapshot } << SelfCheckMode::Snapshot << false;
        QTest::newRow("--orrery-review") << QStringList { review } << none << true;
        // Both orders give Verify, so the choice does not depend on which option comes first.
        QTest::newRow("--verify --snapshot")
            << QStringList { verify, snapshot } << SelfCheckMode::Verify << false;
        QTest::newRow("--snapshot --verify")
            << QStringList { snapshot, verify } << SelfCheckMode::Verify << false;
        QTest::newRow("--snapshot first")
            << QStringList { snapshot, extra } << SelfCheckMode::Snapshot << false;
        QTest::newRow("--snapshot last")
            << QStringList { extra, snapshot } << SelfCheckMode::Snapshot << false;
        // Arguments that only resemble "--verify" neither win over "--snapshot" nor stop it from
        // being found.
        QTest::newRow("--snapshot between look-alikes of --verify")
            << QStringList { QStringLiteral("--verify=1"), snapshot, QStringLiteral("--Verify") }
            << SelfCheckMode::Snapshot << false;
        QTest::newRow("--orrery-review and --verify")
            << QStringList { review, verify } << SelfCheckMode::Verify << true;
        QTest::newRow("--snapshot and --orrery-review")
            << QStringList { snapshot, review } << SelfCheckMode::Snapshot << true;
        QTest::newRow("all three") << QStringList { snapshot, review, verify } << SelfCheckMode::Verify
                                   << true;
        // A repeated option still selects the review once and adds no timed check.
        QTest::newRow("--orrery-review twice") << QStringList { review, review } << none << true;

        // Look-alikes select nothing.
        const QStringList lookAlikes { QStringLiteral("--Verify"), QStringLiteral("--VERIFY"),
            QStringLiteral("--Snapshot"), QStringLiteral("--SNAPSHOT"), QStringLiteral("--Orrery-Review"),
            QStringLiteral("-verify"), QStringLiteral("-snapshot"), QStringLiteral("-orrery-review"),
            QStringLiteral("verify"), QStringLiteral("snapshot"), QStringLiteral("orrery-review"),
            QStringLiteral("---verify"), QStringLiteral("\u2014verify"), QStringLiteral("--verify="),
            QStringLiteral("--verify=1"), QStringLiteral("--snapshot=1"),
            QStringLiteral("--orrery-review=out"), QStringLiteral(" --verify"), QStringLiteral("--verify "),
            QStringLiteral("--snapshot\n"), QStringLiteral("--orrery-review\t"),
            QStringLiteral("--verify --snapshot"), QStringLiteral("--verif"), QStringLiteral("--snapshots"),
            QString(), verify + QString(100000, QLatin1Char('y')), verify + replacement, review + replacement,
            QString(2, replacement) };
        // Each look-alike is tried alone: it must select neither a timed check nor the review.
        for (const QString &argument : lookAlikes) {
            // Row names are cut to 40 characters plus an ellipsis so the 100000-character argument
            // does not become a huge row name, and newline and tab are escaped so every row stays
            // on one line of the test log.
            QString shown = argument.size() > 40 ? argument.left(40) + QStringLiteral("…") : argument;
            shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"))
                .replace(QLatin1Char('\t'), QStringLiteral("\\t"));
            QTest::newRow(qPrintable(QStringLiteral("look-alike \"%1\"").arg(shown)))
                << QStringList { argument } << none << false;
        }
        // A look-alike of the winning option beside the real "--snapshot" still leaves Snapshot
        // selected.
        QTest::newRow("look-alike of --verify beside --snapshot")
            << QStringList { QStringLiteral("--Verify"), snapshot } << SelfCheckMode::Snapshot << false;
        // The trailing space keeps "--snapshot " from counting, so only the real "--orrery-review"
        // takes effect: no timed check, review on.
        QTest::newRow("look-alike of --snapshot beside --orrery-review")
            << QStringList { QStringLiteral("--snapshot "), review } << none << true;
    }

    void modes()
    {
        QFETCH(QStringList, options);
        QFETCH(SelfCheckMode, timed);
        QFETCH(bool, review);

        // As QCoreApplication::arguments() gives them: the program comes first.
        const SelfCheckModes modes
            = selfCheckModes(QStringList { QStringLiteral("/usr/bin/velmora-preview") } + options);
        // The two results are independent fields, so each is checked on its own.
        QCOMPARE(modes.timed, timed);
        QCOMPARE(modes.review, review);
    }

    void schedule_data()
    {
        QTest::addColumn<SelfCheckMode>("mode");
        QTest::addColumn<QList<SingleShot>>("shots");

        // Without a timed mode nothing is scheduled: the list of started timers must be empty.
        QTest::newRow("none") << SelfCheckMode::None << QList<SingleShot> {};
        // Snapshot starts exactly one precise single-shot timer of 450 ms.
        QTest::newRow("snapshot") << SelfCheckMode::Snapshot
                                  << QList<SingleShot> { SingleShot(450, Qt::PreciseTimer) };
        // Verify starts exactly one precise single-shot timer of 350 ms, sooner than the snapshot.
        QTest::newRow("verify") << SelfCheckMode::Verify
                                << QList<SingleShot> { SingleShot(350, Qt::PreciseTimer) };
    }

    void schedule()
    {
        // The delay is read off the timer itself, not measured: a loaded machine runs it late,
        // never early.
        QFETCH(SelfCheckMode, mode);
        QFETCH(QList<SingleShot>, shots);
        // The window only serves as the target of the scheduled call; it is never shown.
        DemoWindow window;
        // Cancelled: the self-check itself would need a whole launcher and end the application.
        const QList<SingleShot> started = TestSupport::singleShotsStartedBy(
            [&window, mode] { scheduleSelfCheck(&window, nullptr, mode); }, true);
        // Compares interval and timer type of every started single-shot, so an extra timer, a
        // coarse timer or another delay fails the row.
        QCOMPARE(started, shots);
    }
};

// QTEST_MAIN gives the test a widget application, which the DemoWindow in schedule needs.
QTEST_MAIN(SelfCheckModeTest)
#include "tst_selfcheckmode.moc"
