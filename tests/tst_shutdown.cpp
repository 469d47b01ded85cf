// The window closed with its close button while a self-check is half-way: the program ends
// normally with exit code 0 and leaves no report behind.

#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList reviewFrames(const QString &directory)
{
    return QDir(directory).entryList({ QStringLiteral("frame-*.png") }, QDir::Files);
}

} // namespace

class ShutdownTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
    }

    void closedMidway_data()
    {
        QTest::addColumn<QString>("option");
        // The file that shows the self-check is half-way: the click comes as soon as it exists.
        QTest::addColumn<QString>("underWay");
        // Files that only the end of the self-check writes.
        QTest::addColumn<QStringList>("notWritten");

        // Frame 003 leaves 20 captures, about 2.4 s, before the report.
        QTest::newRow("review capturing")
            << QStringLiteral("--orrery-review") << QStringLiteral("orrery-review/frame-003.png")
            << QStringList { QStringLiteral("orrery-review/runtime.json") };
        // The first frame is written by stage A; stage B follows 650 ms later.
        QTest::newRow("verify between its frames")
            << QStringLiteral("--verify") << QStringLiteral("verify-frame-a.png")
            << QStringList { QStringLiteral("verification.json"), QStringLiteral("verify-frame-b.png") };
    }

    void closedMidway()
    {
        QFETCH(QString, option);
        QFETCH(QString, underWay);
        QFETCH(QStringList, notWritten);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("ORRERY_REVIEW_OUTPUT"));
        QProcess program;
        program.setWorkingDirectory(dir.path());
        program.setProcessEnvironment(environment);
        program.start(TestSupport::programPath(), { option });
        QVERIFY(program.waitForStarted());

        const QString windowId = TestSupport::waitForShownWindow(program, 15000);
        QVERIFY2(!windowId.isEmpty(), program.readAllStandardError().constData());

        const QString marker = QDir(dir.path()).filePath(underWay);
        for (int attempt = 0;
             attempt < 3000 && !QFileInfo::exists(marker) && program.state() == QProcess::Running; ++attempt)
            QTest::qWait(10);
        QVERIFY2(QFileInfo::exists(marker), program.readAllStandardError().constData());
        QVERIFY2(program.state() == QProcess::Running, "ended before the click");

        TestSupport::clickCloseButton(windowId); // relative to the window, moved or not

        QVERIFY(program.waitForFinished(60000));
        const QByteArray standardError = program.readAllStandardError();
        QVERIFY2(program.exitStatus() == QProcess::NormalExit, standardError.constData());
        if (program.exitCode() != 0)
            qWarning("%s", standardError.constData());
        QCOMPARE(program.exitCode(), 0);
        for (const QString &name : qAsConst(notWritten))
            QVERIFY2(!QFileInfo::exists(QDir(dir.path()).filePath(name)), qPrintable(name));
        // The close came before the last capture: the frames stop where they were.
        const QStringList frames = reviewFrames(QDir(dir.path()).filePath(QStringLiteral("orrery-review")));
        QVERIFY2(frames.size() < 24, qPrintable(frames.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(ShutdownTest)
#include "tst_shutdown.moc"
