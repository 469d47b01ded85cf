// Which self-check the command line starts: an option counts only as an argument exactly equal
// to it, at any position, and "--verify" wins over "--snapshot".

#include "testsupport.h"

#include <QtTest>

namespace {

enum class Mode { None, Snapshot, Verify };

} // namespace

Q_DECLARE_METATYPE(Mode)

class OptionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dispatch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Mode>("mode");

        const QString verify = QStringLiteral("--verify");
        const QString snapshot = QStringLiteral("--snapshot");
        QTest::newRow("--verify") << QStringList { verify } << Mode::Verify;
        QTest::newRow("--verify --snapshot") << QStringList { verify, snapshot } << Mode::Verify;
        QTest::newRow("--snapshot --verify") << QStringList { snapshot, verify } << Mode::Verify;
        QTest::newRow("--snapshot") << QStringList { snapshot } << Mode::Snapshot;
        QTest::newRow("--snapshot first")
            << QStringList { snapshot, QStringLiteral("extra") } << Mode::Snapshot;
        QTest::newRow("--snapshot last")
            << QStringList { QStringLiteral("extra"), snapshot } << Mode::Snapshot;
        QTest::newRow("--snapshot in the middle") << QStringList { QStringLiteral("--verify=1"), snapshot,
            QStringLiteral("--Verify") } << Mode::Snapshot;
        QTest::newRow("--Verify") << QStringList { QStringLiteral("--Verify") } << Mode::None;
        QTest::newRow("--SNAPSHOT") << QStringList { QStringLiteral("--SNAPSHOT") } << Mode::None;
        QTest::newRow("--snapshot=1") << QStringList { QStringLiteral("--snapshot=1") } << Mode::None;
        QTest::newRow("-snapshot") << QStringList { QStringLiteral("-snapshot") } << Mode::None;
        QTest::newRow("trailing blank") << QStringList { QStringLiteral("--verify ") } << Mode::None;
        QTest::newRow("empty argument") << QStringList { QString() } << Mode::None;
    }

    void dispatch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Mode, mode);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        // Without a mode the window stays open: it must still run well after both delays.
        const int timeoutMs = mode == Mode::None ? 1500 : 60000;
        const auto run = TestSupport::runProgram(arguments, dir.path(), timeoutMs);

        const QStringList entries = TestSupport::entriesOf(dir.path());
        switch (mode) {
        case Mode::None:
            QVERIFY(!run.finished);
            QCOMPARE(entries, QStringList {});
            break;
        case Mode::Snapshot:
            QVERIFY(run.finished);
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(entries, QStringList { QStringLiteral("VELMORA_TESSALY_demo_ver_1.png") });
            break;
        case Mode::Verify:
            QVERIFY(run.finished);
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(entries,
                (QStringList { QStringLiteral("verification.json"), QStringLiteral("verify-frame-a.png"),
                    QStringLiteral("verify-frame-b.png") }));
            break;
        }
    }
};

QTEST_MAIN(OptionsTest)
#include "tst_options.moc"
