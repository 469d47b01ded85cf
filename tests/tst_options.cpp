// The real program started with each self-check option, and with an argument that only resembles
// one: the mode runs and writes its files, or the window stays open and writes nothing.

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

        // Which arguments select which mode is tested in process; here the real program shows that
        // start-up carries out each mode the arguments select.
        QTest::newRow("--verify") << QStringList { QStringLiteral("--verify") } << Mode::Verify;
        QTest::newRow("--snapshot") << QStringList { QStringLiteral("--snapshot") } << Mode::Snapshot;
        QTest::newRow("look-alike --Verify") << QStringList { QStringLiteral("--Verify") } << Mode::None;
    }

    void dispatch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Mode, mode);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        // Without a mode the window stays open: it must still run well after both delays, which
        // count from the window's showing, and a loaded machine takes a second or more for that.
        const int timeoutMs = mode == Mode::None ? 3000 : 60000;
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
