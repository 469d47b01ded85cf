#include "testsupport.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>
#include <vector>

using TestSupport::entriesOf;

namespace {

const char *const outputVariable = "ORRERY_REVIEW_OUTPUT";

QProcessEnvironment environment(const QString *outputDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QString::fromLatin1(outputVariable));
    if (outputDir)
        env.insert(QString::fromLatin1(outputVariable), *outputDir);
    return env;
}

struct OutputLocation
{
    const char *row;
    bool set;
    QString value;
    QString expectedDir;
};

// "%1" in the name must stay as it is: the frame numbers are not substituted into it.
const std::vector<OutputLocation> &outputLocations()
{
    static const std::vector<OutputLocation> rows {
        { "relative", true, QStringLiteral("rel/out%1dir"), QStringLiteral("rel/out%1dir") },
        { "unset", false, QString(), QStringLiteral("orrery-review") },
        { "empty", true, QStringLiteral(""), QStringLiteral("orrery-review") },
    };
    return rows;
}

// A review started at once in its own temporary directory and awaited by the test that checks it,
// so that the runs, each mostly waiting for its frames, go side by side.
struct Review
{
    QTemporaryDir work;
    std::unique_ptr<TestSupport::StartedProgram> program;

    void start(const QProcessEnvironment &env)
    {
        program = std::make_unique<TestSupport::StartedProgram>(
            QStringList { QStringLiteral("--orrery-review") }, work.path(), env);
    }
    TestSupport::ProgramRun finish() { return program->finish(60000); }
};

} // namespace

class TestReview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void completeRun();
    void outputLocation_data();
    void outputLocation();
    void directoryCannotBeCreated();
    void reportCannotBeOpened();

private:
    Review complete;
    std::map<QString, Review> locations; // by the row of outputLocation
    Review blocked;
    Review reportIsDirectory;
};

void TestReview::initTestCase()
{
    QVERIFY(complete.work.isValid());
    const QString out = complete.work.filePath(QStringLiteral("out"));
    complete.start(environment(&out));

    for (const OutputLocation &location : outputLocations()) {
        Review &review = locations[QString::fromLatin1(location.row)];
        QVERIFY(review.work.isValid());
        review.start(environment(location.set ? &location.value : nullptr));
    }

    QVERIFY(blocked.work.isValid());
    QVERIFY(TestSupport::writeFile(blocked.work.filePath(QStringLiteral("blocker")), QByteArray()));
    const QString underBlocker = blocked.work.filePath(QStringLiteral("blocker/out"));
    blocked.start(environment(&underBlocker));

    QVERIFY(reportIsDirectory.work.isValid());
    const QString reportOut = reportIsDirectory.work.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(reportOut + QStringLiteral("/runtime.json")));
    reportIsDirectory.start(environment(&reportOut));
}

void TestReview::completeRun()
{
    const QTemporaryDir &work = complete.work;
    const QString out = work.filePath(QStringLiteral("out"));
    const TestSupport::ProgramRun run = complete.finish();
    QVERIFY2(run.finished && !run.crashed, run.standardError.constData());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(entriesOf(work.path()), QStringList { QStringLiteral("out") });
    QCOMPARE(entriesOf(out), TestSupport::completeReviewOutput());

    // The snapshot is the first frame; every frame is a picture of the whole window.
    const QImage snapshot(out + QStringLiteral("/snapshot.png"));
    QVERIFY(!snapshot.isNull());
    QCOMPARE(snapshot, QImage(out + QStringLiteral("/frame-000.png")));
    for (const QString &name : TestSupport::reviewFrameNames())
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
    QTest::addColumn<QString>("expectedDir");
    for (const OutputLocation &location : outputLocations())
        QTest::newRow(location.row) << location.expectedDir;
}

void TestReview::outputLocation()
{
    QFETCH(QString, expectedDir);

    Review &review = locations.at(QString::fromLatin1(QTest::currentDataTag()));
    const QTemporaryDir &work = review.work;
    const TestSupport::ProgramRun run = review.finish();
    QVERIFY2(run.finished && !run.crashed, run.standardError.constData());
    QCOMPARE(run.exitCode, 0);
    // Everything lands in the one directory under the working directory, nothing beside it.
    QCOMPARE(entriesOf(work.path()), QStringList { expectedDir.section(QLatin1Char('/'), 0, 0) });
    QCOMPARE(entriesOf(work.filePath(expectedDir)), TestSupport::completeReviewOutput());
}

void TestReview::directoryCannotBeCreated()
{
    const QTemporaryDir &work = blocked.work;
    const QFile blocker(work.filePath(QStringLiteral("blocker")));
    const TestSupport::ProgramRun run = blocked.finish();
    QVERIFY2(run.finished && !run.crashed, run.standardError.constData());
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(entriesOf(work.path()), QStringList { QStringLiteral("blocker") });
    QCOMPARE(QFileInfo(blocker.fileName()).size(), 0);
}

void TestReview::reportCannotBeOpened()
{
    const QString out = reportIsDirectory.work.filePath(QStringLiteral("out"));
    const TestSupport::ProgramRun run = reportIsDirectory.finish();
    QVERIFY2(run.finished && !run.crashed, run.standardError.constData());
    QCOMPARE(run.exitCode, 4);
    // Frames, snapshot and icon are written before the report; nothing is left beside them.
    QCOMPARE(entriesOf(out), TestSupport::completeReviewOutput());
    QVERIFY(QFileInfo(out + QStringLiteral("/runtime.json")).isDir());
    QVERIFY(entriesOf(out + QStringLiteral("/runtime.json")).isEmpty());
}

QTEST_GUILESS_MAIN(TestReview)
#include "tst_review.moc"
