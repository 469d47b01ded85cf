// What the real program's start-up settles before any window exists: no scaling by screen
// density, and the bundled "Tahoma" for the texts; and, once it shows, that the review's window
// never takes the keyboard focus. One review run, on a screen of its own at 192 dpi with
// automatic scaling asked for, shows all three: alone on its display, no other program can take
// the focus from it.

#include "testsupport.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class StartupScreenTest : public QObject
{
    Q_OBJECT

    QProcess server;
    QTemporaryDir work;
    QString output;
    QJsonObject report;

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("Xvfb is not installed");
        QVERIFY(work.isValid());
        output = work.filePath(QStringLiteral("out"));

        // Twice the usual density: Qt would scale by 2 here unless the program forbids it. No GLX:
        // the server would load the machine's GL driver for it, and nothing here draws with GL.
        server.start(QStringLiteral("Xvfb"),
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-dpi"),
                QStringLiteral("192"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                QStringLiteral("-extension"), QStringLiteral("GLX") });
        QVERIFY(server.waitForStarted(10000));
        QByteArray display;
        while (!display.endsWith('\n') && server.waitForReadyRead(10000))
            display += server.readAllStandardOutput();
        display = display.trimmed();
        QVERIFY2(!display.isEmpty(), server.readAllStandardError().constData());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : { "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
                 "QT_DEVICE_PIXEL_RATIO", "QT_FONT_DPI", "ORRERY_REVIEW_OUTPUT" })
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(display));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_AUTO_SCREEN_SCALE_FACTOR"), QStringLiteral("1"));
        env.insert(QStringLiteral("ORRERY_REVIEW_OUTPUT"), output);
        const TestSupport::ProgramRun run
            = TestSupport::runProgram({ QStringLiteral("--orrery-review") }, work.path(), 60000, env);
        QVERIFY2(run.finished && !run.crashed, run.standardError.constData());
        QCOMPARE(run.exitCode, 0);

        const QJsonDocument document
            = QJsonDocument::fromJson(TestSupport::contentOf(output + QStringLiteral("/runtime.json")));
        QVERIFY(document.isObject());
        report = document.object();
    }

    void cleanupTestCase()
    {
        server.terminate();
        server.waitForFinished(10000);
    }

    void picturesKeepDevicePixels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("snapshot") << QStringLiteral("snapshot.png");
        QTest::newRow("last frame") << QStringLiteral("frame-023.png");
    }

    void picturesKeepDevicePixels()
    {
        QFETCH(QString, name);
        QCOMPARE(QImage(output + QLatin1Char('/') + name).size(), QSize(960, 640));
    }

    void startButtonUnfocused()
    {
        // An activated window gives the start button (395, 500, 174 × 48) the focus, and its
        // style sheet then draws the straight part of the top edge in the accent colour.
        const QImage snapshot(output + QStringLiteral("/snapshot.png"));
        QVERIFY(!snapshot.isNull());
        QStringList focusBorder;
        for (int x = 410; x <= 554; ++x) {
            if (QColor(snapshot.pixel(x, 500)).name() == QLatin1String("#efc778"))
                focusBorder.append(QString::number(x));
        }
        QVERIFY2(focusBorder.isEmpty(), qPrintable(focusBorder.join(QLatin1Char(' '))));
    }

    void textsUseBundledFont()
    {
        // No other font on the machine is called "Tahoma": without the bundled face the style
        // sheets' family would fall back to another one.
        const QJsonArray families = report.value(QStringLiteral("font_families")).toArray();
        QVERIFY2(families.contains(QJsonValue(QStringLiteral("Tahoma"))),
            QJsonDocument(families).toJson(QJsonDocument::Compact).constData());
    }
};

QTEST_GUILESS_MAIN(StartupScreenTest)
#include "tst_startupscreen.moc"
