// The real program, started without options: it stays up until its close button is clicked,
// then ends with exit code 0.

#include "testsupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace { } // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void staysUpWithoutOptions()
    {
        QTemporaryDir dir;
        const TestSupport::ProgramRun run = TestSupport::runProgram({}, dir.path(), 1500);
        QVERIFY2(!run.finished, run.standardError.constData());
        QVERIFY(TestSupport::entriesOf(dir.path()).isEmpty());
    }

    void closeButtonEndsWithZero()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        QTemporaryDir dir;
        QProcess program;
        program.setWorkingDirectory(dir.path());
        program.start(TestSupport::programPath(), QStringList());
        QVERIFY(program.waitForStarted());

        const QString windowId = TestSupport::waitForShownWindow(program, 10000);
        QVERIFY(!windowId.isEmpty());
        QCOMPARE(TestSupport::xdotool({ QStringLiteral("getwindowname"), windowId }),
            QStringLiteral("Velmora — Tessaly · Preview"));
        QTest::qWait(300);
        TestSupport::clickCloseButton(windowId);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(StartupTest)
#include "tst_startup.moc"
