// The real program, started without options: it stays up until its close button is clicked,
// then ends with exit code 0.

#include "testsupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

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

        QString windowId;
        for (int attempt = 0; attempt < 100 && windowId.isEmpty(); ++attempt) {
            QTest::qWait(100);
            windowId = xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--pid"), QString::number(program.processId()) })
                           .section(QLatin1Char('\n'), 0, 0);
        }
        QVERIFY(!windowId.isEmpty());
        QCOMPARE(xdotool({ QStringLiteral("getwindowname"), windowId }),
            QStringLiteral("Velmora — Tessaly · Preview"));
        QTest::qWait(300);
        // The close button sits at (899, 141), 24 pixels square.
        xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), windowId, QStringLiteral("911"),
            QStringLiteral("153"), QStringLiteral("click"), QStringLiteral("1") });
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(StartupTest)
#include "tst_startup.moc"
