// Start-up uses no GL integration unless the environment chose one: nothing draws with OpenGL, so
// the machine's GL driver is not loaded at all.

#include "app/glintegration.h"
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char variable[] = "QT_XCB_GL_INTEGRATION";

// The GL driver libraries that the process has loaded: Mesa's (in a dri/ directory) and any GLX
// vendor library of glvnd (libGLX_mesa, libGLX_nvidia, …). The dispatch libraries that Qt links
// (libGL, libGLX) load no driver of their own.
QStringList glDriversOf(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpression driver(QStringLiteral("(/dri/[^/]+|/libGLX_[^/]+)$"));
    QStringList drivers;
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QRegularExpressionMatch match = driver.match(QString::fromLocal8Bit(line));
        if (match.hasMatch() && !drivers.contains(match.captured(1)))
            drivers << match.captured(1);
    }
    return drivers;
}

} // namespace

class GlIntegrationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choice_data()
    {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("chosen");
        QTest::newRow("unset") << false << QByteArray() << QByteArray("none");
        // An empty value chooses nothing: Qt then takes its default integration.
        QTest::newRow("empty") << true << QByteArray() << QByteArray("none");
        QTest::newRow("the user's own") << true << QByteArray("xcb_glx") << QByteArray("xcb_glx");
        QTest::newRow("already none") << true << QByteArray("none") << QByteArray("none");
    }

    void choice()
    {
        QFETCH(bool, set);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, chosen);
        const bool wasSet = qEnvironmentVariableIsSet(variable);
        const QByteArray saved = qgetenv(variable);
        if (set)
            qputenv(variable, value);
        else
            qunsetenv(variable);
        chooseNoGlIntegration();
        const QByteArray result = qgetenv(variable);
        if (wasSet)
            qputenv(variable, saved);
        else
            qunsetenv(variable);
        QCOMPARE(result, chosen);
    }

    void runningProgramLoadsNoDriver()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        // Side by side: the program as a user starts it, and as one who asks for GLX, which shows
        // that this display would give the program a driver.
        QTemporaryDir dir;
        QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
        plain.remove(QString::fromLatin1(variable));
        QProcessEnvironment glx = plain;
        glx.insert(QString::fromLatin1(variable), QStringLiteral("xcb_glx"));
        QProcess program;
        program.setProcessEnvironment(plain);
        program.setWorkingDirectory(dir.path());
        program.start(TestSupport::programPath(), QStringList());
        QProcess withGlx;
        withGlx.setProcessEnvironment(glx);
        withGlx.setWorkingDirectory(dir.path());
        withGlx.start(TestSupport::programPath(), QStringList());
        QVERIFY(program.waitForStarted() && withGlx.waitForStarted());

        // The driver comes with the first window, when the integration picks its visual.
        QVERIFY(!TestSupport::waitForShownWindow(program, 30000).isEmpty());
        QVERIFY(!TestSupport::waitForShownWindow(withGlx, 30000).isEmpty());
        QTest::qWait(200);
        const QStringList glxDrivers = glDriversOf(withGlx.processId());
        const QStringList drivers = glDriversOf(program.processId());
        QCOMPARE(program.state(), QProcess::Running);
        // Killed, not closed: a driver that leaks at exit is no concern of this test.
        program.kill();
        withGlx.kill();
        program.waitForFinished();
        withGlx.waitForFinished();
        if (glxDrivers.isEmpty())
            QSKIP("this display gives no program a GL driver");
        QVERIFY2(drivers.isEmpty(), qPrintable(drivers.join(QStringLiteral(", "))));
    }
};

QTEST_GUILESS_MAIN(GlIntegrationTest)
#include "tst_glintegration.moc"
