#include "testsupport.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::entriesOf;

namespace {

const char *const outputVariable = "ORRERY_REVIEW_OUTPUT";

QStringList frameNames()
{
    QStringList names;
    for (int i = 0; i < 24; ++i)
        names.append(QStringLiteral("frame-%1.png").arg(i, 3, 10, QLatin1Char('0')));
    return names;
}

// The complete result of a review, sorted as entriesOf() lists it.
QStringList completeOutput()
{
    QStringList names = frameNames();
    names << QStringLiteral("runtime.json") << QStringLiteral("snapshot.png")
          << QStringLiteral("window-icon.png");
    names.sort();
    return names;
}

QProcessEnvironment environment(const QString *outputDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QString::fromLatin1(outputVariable));
    if (outputDir)
        env.insert(QString::fromLatin1(outputVariable), *outputDir);
    return env;
}

TestSupport::ProgramRun review(const QString &workDir, const QProcessEnvironment &env)
{
    return TestSupport::runProgram({ QStringLiteral("--orrery-review") }, workDir, 60000, env);
}

} // namespace

class TestReview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void completeRun();
    void outputLocation_data();
    void outputLocation();
    void directoryCannotBeCreated();
    void reportCannotBeOpened();
};

void TestReview::completeRun()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString out = work.filePath(QStringLiteral("out"));
    const TestSupport::ProgramRun run = review(work.path(), environment(&out));
    QVERIFY2(run.finished && !run.crashed, run.standardError.constData());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(entriesOf(work.path()), QStringList { QStringLiteral("out") });
    QCOMPARE(entriesOf(out), completeOutput());

    // The snapshot is the first frame; every frame is a picture of the whole window.
    const QImage snapshot(out + QStringLiteral("/snapshot.png"));
    QVERIFY(!snapshot.isNull());
    QCOMPARE(snapshot, QImage(out + QStringLiteral("/frame-000.png")));
    for (const QString &name : frameNames())
        QCOMPARE(QImage(out + QLatin1Char('/') + name).size(), snapshot.size());
    QCOMPARE(QImage(out + QStringLiteral("/window-icon.png")).size(), QSize(64, 64));

    QFile file(out + QStringLiteral("/runtime.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(raw, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(document.isObject());
    // The indented form byte for byte: sorted keys, four blanks a level, UTF-8 unescaped.
    QCOMPARE(raw, document.toJson(QJsonDocument::Indented));
    QStringList keys;
    const QStringList lines = QString::fromUtf8(raw).split(QLatin1Char('\n'));
    const QRegularExpression memberLine(QStringLiteral("^    \"([a-z_]+)\": "));
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = memberLine.match(line);
        if (match.hasMatch())
            keys.append(match.captured(1));
    }
    QCOMPARE(keys,
        (QStringList { QStringLiteral("background_animated"), QStringLiteral("background_unique_frames"),
            QStringLiteral("font_families"), QStringLiteral("font_missing"), QStringLiteral("font_ok"),
            QStringLiteral("frames"), QStringLiteral("news_ok"), QStringLiteral("news_snippet"),
            QStringLiteral("visible_texts"), QStringLiteral("window_icon") }));
    QVERIFY(raw.contains("    \"frames\": 24,\n"));
    QVERIFY(raw.contains(QStringLiteral("\"Bắt Đầu\"").toUtf8()));

    const QJsonObject report = document.object();
    QCOMPARE(report.size(), 10);
    QCOMPARE(report.value(QStringLiteral("frames")), QJsonValue(24));
    QCOMPARE(report.value(QStringLiteral("background_animated")), QJsonValue(true));
    const int unique = report.value(QStringLiteral("background_unique_frames")).toInt();
    QVERIFY2(unique > 1 && unique <= 24, qPrintable(QString::number(unique)));
    QCOMPARE(report.value(QStringLiteral("font_ok")), QJsonValue(true));
    QCOMPARE(report.value(QStringLiteral("font_missing")), QJsonValue(QJsonArray()));
    QVERIFY(!report.value(QStringLiteral("font_families")).toArray().isEmpty());
    QCOMPARE(report.value(QStringLiteral("news_ok")), QJsonValue(true));
    QVERIFY(report.value(QStringLiteral("news_snippet")).toString().size() >= 15);
    QCOMPARE(report.value(QStringLiteral("window_icon")), QJsonValue(true));
    const QJsonArray texts = report.value(QStringLiteral("visible_texts")).toArray();
    for (const QString &text : { QStringLiteral("Bắt Đầu"), QStringLiteral("CỬA SỔ GAME LỚN"),
             QStringLiteral("CỬA SỔ GAME NHỎ"), QStringLiteral("Auto Train") })
        QVERIFY2(texts.contains(QJsonValue(text)), qPrintable(text));
}

void TestReview::outputLocation_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expectedDir");

    // "%1" in the name must stay as it is: the frame numbers are not substituted into it.
    QTest::newRow("relative") << true << QStringLiteral("rel/out%1dir") << QStringLiteral("rel/out%1dir");
    QTest::newRow("unset") << false << QString() << QStringLiteral("orrery-review");
    QTest::newRow("empty") << true << QStringLiteral("") << QStringLiteral("orrery-review");
}

void TestReview::outputLocation()
{
    QFETCH(bool, set);
    QFETCH(QString, value);
    QFETCH(QString, expectedDir);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const TestSupport::ProgramRun run = review(work.path(), environment(set ? &value : nullptr));
    QVERIFY2(run.finished && !run.crashed, run.standardError.constData());
    QCOMPARE(run.exitCode, 0);
    // Everything lands in the one directory under the working directory, nothing beside it.
    QCOMPARE(entriesOf(work.path()), QStringList { expectedDir.section(QLatin1Char('/'), 0, 0) });
    QCOMPARE(entriesOf(work.filePath(expectedDir)), completeOutput());
}

void TestReview::directoryCannotBeCreated()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    QFile blocker(work.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString out = work.filePath(QStringLiteral("blocker/out"));
    const TestSupport::ProgramRun run = review(work.path(), environment(&out));
    QVERIFY2(run.finished && !run.crashed, run.standardError.constData());
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(entriesOf(work.path()), QStringList { QStringLiteral("blocker") });
    QCOMPARE(QFileInfo(blocker.fileName()).size(), 0);
}

void TestReview::reportCannotBeOpened()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString out = work.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out + QStringLiteral("/runtime.json")));
    const TestSupport::ProgramRun run = review(work.path(), environment(&out));
    QVERIFY2(run.finished && !run.crashed, run.standardError.constData());
    QCOMPARE(run.exitCode, 4);
    // Frames, snapshot and icon are written before the report; nothing is left beside them.
    QCOMPARE(entriesOf(out), completeOutput());
    QVERIFY(QFileInfo(out + QStringLiteral("/runtime.json")).isDir());
    QVERIFY(entriesOf(out + QStringLiteral("/runtime.json")).isEmpty());
}

QTEST_GUILESS_MAIN(TestReview)
#include "tst_review.moc"
