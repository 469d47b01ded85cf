// "--snapshot" end to end: the numbering, the picture's fixed state, failures to write, and
// several runs in one directory; the status texts of the picture and the exclusive save itself
// in process.

#include "launcher/assembly.h"
#include "launcher/demowindow.h"
#include "review/snapshot.h"
#include "testsupport.h"
#include "ui_updater.h"

#include <QtTest>

#include <future>
#include <vector>

using TestSupport::contentOf;
using TestSupport::CurrentDirectory;
using TestSupport::ScopedMount;
using TestSupport::writeFile;

namespace {

// Generous: a sanitized build on a loaded two-core machine starts slowly.
const int runTimeoutMs = 60000;

// Numbers are not zero-padded: 10 gives "..._ver_10.png", which is why the row with 1 to 9 taken
// expects a name one digit longer.
QString snapshotName(int number)
{
    return QStringLiteral("VELMORA_TESSALY_demo_ver_%1.png").arg(number);
}

// The bars' chunk is a warm red/gold gradient; the trough is the dark red #2b0305.
bool isChunk(QRgb pixel)
{
    // Worked case: a pixel of (200, 60, 20) passes, red 200 at least 150, red minus green 140 at
    // least 100, blue 20 at most 80; a trough pixel fails on red.
    return qAlpha(pixel) == 255 && qRed(pixel) >= 150 && qRed(pixel) - qGreen(pixel) >= 100
        && qBlue(pixel) <= 80;
}

// Accepts red within 6 of 0x2b, so 37 to 49, with green at most 9 and blue at most 11, a small
// tolerance around #2b0305 for antialiasing and rounding.
bool isTrough(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qAbs(qRed(pixel) - 0x2b) <= 6 && qGreen(pixel) <= 9 && qBlue(pixel) <= 11;
}

} // namespace

// One snapshot run in initTestCase feeds pictureSize, pictureShowsFixedBars and
// barsShowExactValues; every other test works in a temporary directory of its own, in process or
// in a separate program.
class SnapshotTest : public QObject
{
    Q_OBJECT

    // One snapshot of an untouched launcher, shared by the picture checks.
    QTemporaryDir pictureDir;
    // Loaded only once initTestCase has succeeded; QtTest runs none of the remaining tests when
    // initTestCase fails.
    QImage picture;

private Q_SLOTS:
    // The directory starts empty, so the first free number is 1 and the picture must appear under
    // that name.
    void initTestCase()
    {
        QVERIFY(pictureDir.isValid());
        const auto run
            = TestSupport::runProgram({ QStringLiteral("--snapshot") }, pictureDir.path(), runTimeoutMs);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(picture.load(pictureDir.filePath(snapshotName(1))));
    }

    // Names occupied before the run, as files or as directories, and the number the program must
    // then take.
    void numbering_data()
    {
        QTest::addColumn<QList<int>>("takenByFiles");
        QTest::addColumn<QList<int>>("takenByDirectories");
        QTest::addColumn<int>("expected");

        QTest::newRow("none") << QList<int> {} << QList<int> {} << 1;
        QTest::newRow("1, 2, 3") << QList<int> { 1, 2, 3 } << QList<int> {} << 4;
        QTest::newRow("1 and 3: the gap") << QList<int> { 1, 3 } << QList<int> {} << 2;
        // The lowest free number is chosen, not the one after the highest taken.
        QTest::newRow("only 2: the gap before it") << QList<int> { 2 } << QList<int> {} << 1;
        QTest::newRow("1 to 9: one more digit")
            << QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9 } << QList<int> {} << 10;
        // A directory occupies a name just as a file does and is neither replaced nor written
        // into.
        QTest::newRow("directory named like 1") << QList<int> {} << QList<int> { 1 } << 2;
    }

    void numbering()
    {
        QFETCH(QList<int>, takenByFiles);
        QFETCH(QList<int>, takenByDirectories);
        QFETCH(int, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QStringList entries;
        // Each placeholder holds its own name as content, so comparing it afterwards proves it was
        // not overwritten.
        for (int number : takenByFiles) {
            QVERIFY(writeFile(dir.filePath(snapshotName(number)), snapshotName(number).toUtf8()));
            entries << snapshotName(number);
        }
        for (int number : takenByDirectories) {
            QVERIFY(QDir(dir.path()).mkdir(snapshotName(number)));
            entries << snapshotName(number);
        }

        const auto run = TestSupport::runProgram({ QStringLiteral("--snapshot") }, dir.path(), runTimeoutMs);

        QVERIFY(run.finished);
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 0);
        // The directory must then hold exactly the prepared entries plus one new snapshot, and no
        // other file.
        entries << snapshotName(expected);
        entries.sort();
        QCOMPARE(TestSupport::entriesOf(dir.path()), entries);
        for (int number : takenByFiles) // never overwritten
            QCOMPARE(contentOf(dir.filePath(snapshotName(number))), snapshotName(number).toUtf8());
        for (int number : takenByDirectories) {
            QVERIFY(QFileInfo(dir.filePath(snapshotName(number))).isDir());
            // The directory that took the name stays empty: the picture was not put inside it.
            QCOMPARE(TestSupport::entriesOf(dir.filePath(snapshotName(number))), QStringList {});
        }
        QImage saved;
        QVERIFY(saved.load(dir.filePath(snapshotName(expected)), "PNG"));
        // Loading it as PNG at the launcher's size shows that a whole picture was written under
        // the chosen name.
        QCOMPARE(saved.size(), QSize(960, 640));
    }

    void pictureSize() { QCOMPARE(picture.size(), QSize(960, 640)); }

    void pictureShowsFixedBars_data()
    {
        QTest::addColumn<int>("barTop");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("filled");

        // The bars span window x 430..810; total at y 373..381 (72 %), current at y 416..424 (36 %).
        const int total = 373;
        // Row coordinate of the second bar; the rows below sample each bar well clear of its fill
        // edge.
        const int current = 416;
        QTest::newRow("total 5 %") << total << 0.05 << true;
        QTest::newRow("total 30 %") << total << 0.30 << true;
        QTest::newRow("total 69 %") << total << 0.69 << true;
        QTest::newRow("total 75 %") << total << 0.75 << false;
        QTest::newRow("total 90 %") << total << 0.90 << false;
        QTest::newRow("current 5 %") << current << 0.05 << true;
        QTest::newRow("current 33 %") << current << 0.33 << true;
        QTest::newRow("current 39 %") << current << 0.39 << false;
        QTest::newRow("current 95 %") << current << 0.95 << false;
    }

    void pictureShowsFixedBars()
    {
        QFETCH(int, barTop);
        QFETCH(double, fraction);
        QFETCH(bool, filled);
        // Samples the middle row of the bar at the given fraction of its width; total 30 % gives x
        // 430 + qRound(114.3) = 544, y 377, inside the 72 % fill, while current 39 % gives x 579,
        // past the 36 % fill, hence trough.
        const QPoint point(430 + qRound(381 * fraction), barTop + 4);
        const QRgb pixel = picture.pixel(point);
        const QString seen = QStringLiteral("%1 at (%2, %3)")
                                 .arg(QColor::fromRgba(pixel).name(QColor::HexArgb))
                                 .arg(point.x())
                                 .arg(point.y());
        // On failure the message names the ARGB colour found and where.
        QVERIFY2(filled ? isChunk(pixel) : isTrough(pixel), qPrintable(seen));
    }

    void barsShowExactValues_data()
    {
        QTest::addColumn<QString>("barName");
        QTest::addColumn<int>("barTop");
        QTest::addColumn<int>("value");
        // The values match the fixed fills the picture rows assume: 72 for the total bar, 36 for
        // the current one.
        QTest::newRow("total") << QStringLiteral("downloadProgress_Total") << 373 << 72;
        QTest::newRow("current") << QStringLiteral("downloadProgress_Current") << 416 << 36;
    }

    void barsShowExactValues()
    {
        // The middle row of a bar, inside its border, is opaque whatever lies behind it, so the
        // same bar drawn here at a known value must give the same pixels, and one step off not.
        QFETCH(QString, barName);
        QFETCH(int, barTop);
        QFETCH(int, value);
        Ui::Updater ui;
        DemoWindow window;
        // Built as start-up builds it but never shown; grabbing the bar renders it off screen.
        assembleLauncher(&window, &ui);
        auto *bar = window.findChild<QProgressBar *>(barName);
        QVERIFY(bar);
        // The bar's geometry must match the window coordinates used to read the snapshot, so the
        // two rows cover the same pixels.
        QCOMPARE(bar->geometry(), QRect(430, barTop, 381, 9));
        // Renders the bar alone at a given value and keeps row 4 from x 2 to 378, the 377 pixels
        // inside its border.
        const auto referenceRow = [bar](int shown) {
            bar->setValue(shown);
            const QImage image = bar->grab().toImage();
            QVector<QRgb> row;
            for (int x = 2; x <= 378; ++x)
                row << image.pixel(x, 4);
            return row;
        };
        QVector<QRgb> snapshotRow;
        // The same 377 pixels of the saved picture, shifted by the bar's position in the window.
        for (int x = 2; x <= 378; ++x)
            snapshotRow << picture.pixel(430 + x, barTop + 4);

        QCOMPARE(snapshotRow, referenceRow(value));
        // One step on either side must differ: at 381 pixels wide each percent moves the fill edge
        // by nearly four pixels.
        QVERIFY(snapshotRow != referenceRow(value - 1));
        QVERIFY(snapshotRow != referenceRow(value + 1));
    }

    void statusTextsInProcess_data()
    {
        QTest::addColumn<QString>("labelName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("otherText");
        // The other text differs from the fixed one by one in the last digit.
        QTest::newRow("status line 1")
            << QStringLiteral("lblUpdateMsg1") << QStringLiteral("Đang tải gói cập nhật · 72%")
            << QStringLiteral("Đang tải gói cập nhật · 71%");
        QTest::newRow("status line 2")
            << QStringLiteral("lblUpdateMsg2") << QStringLiteral("Đang kiểm tra tập tin · 36%")
            << QStringLiteral("Đang kiểm tra tập tin · 37%");
    }

    void statusTextsInProcess()
    {
        // The line shows its fixed text, and the saved picture shows the line as the window draws
        // it with that text: not with the text of a moment before or after the picture, nor with
        // a text one digit off.
        QFETCH(QString, labelName);
        QFETCH(QString, text);
        QFETCH(QString, otherText);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The snapshot is saved into the current directory, so the test moves there for its
        // duration.
        CurrentDirectory inDir(dir.path());
        QVERIFY(inDir.changed);
        Ui::Updater ui;
        DemoWindow window;
        assembleLauncher(&window, &ui);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *label = window.findChild<QLabel *>(labelName);
        QVERIFY(label);
        // The label's rectangle in window coordinates, used to crop both the grabs and the saved
        // picture.
        const QRect area(label->mapTo(&window, QPoint(0, 0)), label->size());

        QString shown;
        QImage drawn;
        QImage drawnOther;
        // Runs once the loop below has started; the save, the read of the text and both grabs
        // happen in this one call, so no timer of the window can change the label in between.
        QTimer::singleShot(0, &window, [&] {
            saveDemoSnapshot(&window, &ui);
            // Before the event loop runs again, so no tick of the demo cycle comes in between.
            shown = label->text();
            drawn = window.grab().toImage().copy(area);
            // grab paints at once, so the second image shows the label with the other text.
            label->setText(otherText);
            drawnOther = window.grab().toImage().copy(area);
        });
        // The call ends the application's loop, as in the program.
        QCOMPARE(TestSupport::execUntilExit(runTimeoutMs), 0);

        QCOMPARE(shown, text);
        QCOMPARE(TestSupport::entriesOf(dir.path()), QStringList { snapshotName(1) });
        QImage saved;
        QVERIFY(saved.load(dir.filePath(snapshotName(1)), "PNG"));
        QCOMPARE(saved.size(), QSize(960, 640));
        // The saved picture is compared at the window's own coordinates, as its size matches the
        // window.
        saved = saved.copy(area);
        // Converted to the saved picture's format so that pixels are compared, not formats.
        QCOMPARE(saved, drawn.convertToFormat(saved.format()));
        QVERIFY(saved != drawnOther.convertToFormat(saved.format()));
    }

    // A read-only tmpfs mounted over the temporary directory: the save must fail with exit code 1
    // and create nothing.
    void readOnlyDirectory()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ScopedMount mount({ QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                              QStringLiteral("ro,size=1m"), QStringLiteral("tmpfs") },
            dir.path());
        // Skipped rather than failed when mounting is not possible.
        if (!mount.mounted)
            QSKIP("cannot mount a read-only tmpfs here");

        const auto run = TestSupport::runProgram({ QStringLiteral("--snapshot") }, dir.path(), runTimeoutMs);

        QVERIFY(run.finished);
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(TestSupport::entriesOf(dir.path()), QStringList {});
    }

    // A 1 MiB tmpfs filled almost to the top: creating the file succeeds but writing the picture
    // runs out of space.
    void fullDirectory()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ScopedMount mount({ QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                              QStringLiteral("size=1m"), QStringLiteral("tmpfs") },
            dir.path());
        if (!mount.mounted)
            QSKIP("cannot mount a tmpfs here");
        // Leave two pages: room for the file to be created and its first bytes, not the picture.
        const QString filler = QStringLiteral("filler.bin");
        // 1048576 minus 8192 bytes leaves the two pages the comment above speaks of.
        QVERIFY(writeFile(QDir(dir.path()).filePath(filler), QByteArray(1024 * 1024 - 8192, 'x')));

        const auto run = TestSupport::runProgram({ QStringLiteral("--snapshot") }, dir.path(), runTimeoutMs);

        QVERIFY(run.finished);
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 1);
        // Exit code 1 and only the filler left: the partly written snapshot does not remain.
        QCOMPARE(TestSupport::entriesOf(dir.path()), QStringList { filler });
    }

    // Three programs save into one directory at once; each must take a different number, so none
    // overwrites another.
    void simultaneousRunsTakeDifferentNumbers()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        std::vector<std::future<TestSupport::ProgramRun>> runs;
        for (int i = 0; i < 3; ++i) {
            // std::launch::async puts each run on its own thread, so the three processes really
            // overlap.
            runs.push_back(std::async(std::launch::async, [&dir] {
                return TestSupport::runProgram({ QStringLiteral("--snapshot") }, dir.path(), runTimeoutMs);
            }));
        }
        for (auto &future : runs) {
            // get waits for the run, so all three have ended before the directory is listed.
            const auto run = future.get();
            QVERIFY(run.finished);
            QCOMPARE(run.exitCode, 0);
        }

        QCOMPARE(TestSupport::entriesOf(dir.path()),
            (QStringList { snapshotName(1), snapshotName(2), snapshotName(3) }));
        for (int number = 1; number <= 3; ++number) {
            QImage saved;
            QVERIFY(saved.load(dir.filePath(snapshotName(number)), "PNG"));
            QCOMPARE(saved.size(), QSize(960, 640));
        }
    }

    // Called directly, the save returns the name it wrote, and a second call takes the next
    // number.
    void savesInProcessUnderSuccessiveNumbers()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CurrentDirectory inDir(dir.path());
        QVERIFY(inDir.changed);
        QPixmap first(4, 3);
        first.fill(Qt::red);
        QPixmap second(5, 2);
        second.fill(Qt::blue);

        QCOMPARE(saveNumberedSnapshot(first), snapshotName(1));
        QCOMPARE(saveNumberedSnapshot(second), snapshotName(2));

        QCOMPARE(TestSupport::entriesOf(dir.path()), (QStringList { snapshotName(1), snapshotName(2) }));
        const QImage one(dir.filePath(snapshotName(1)), "PNG");
        const QImage two(dir.filePath(snapshotName(2)), "PNG");
        QCOMPARE(one.size(), QSize(4, 3));
        // The bottom-right pixel of each file shows its own picture with its own size, not a
        // mix-up of the two.
        QCOMPARE(one.pixel(3, 2), QColor(Qt::red).rgba());
        QCOMPARE(two.size(), QSize(5, 2));
        QCOMPARE(two.pixel(4, 1), QColor(Qt::blue).rgba());
    }

    // An empty pixmap is not saved: an empty name comes back and no file takes number 1.
    void emptyPictureTakesNoNumber()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CurrentDirectory inDir(dir.path());
        QVERIFY(inDir.changed);

        QCOMPARE(saveNumberedSnapshot(QPixmap()), QString());

        QCOMPARE(TestSupport::entriesOf(dir.path()), QStringList {});
    }

    void nameRefusedAtCreationMovesOn()
    {
        // A dangling link is missed by the existence test but refused by the exclusive
        // creation, just like a name that another process takes between the two.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CurrentDirectory inDir(dir.path());
        QVERIFY(inDir.changed);
        // The link points to a file that does not exist, so the name looks free until it is
        // created.
        QVERIFY(QFile::link(QStringLiteral("nowhere.png"), snapshotName(1)));
        QPixmap picture(2, 2);
        picture.fill(Qt::green);

        QCOMPARE(saveNumberedSnapshot(picture), snapshotName(2));

        QCOMPARE(TestSupport::entriesOf(dir.path()), (QStringList { snapshotName(1), snapshotName(2) }));
        // The refused name is left as it was, still a link.
        QVERIFY(QFileInfo(snapshotName(1)).isSymLink());
        QCOMPARE(QImage(snapshotName(2), "PNG").size(), QSize(2, 2));
    }
};

// QTEST_MAIN gives a widget application, which the in-process launcher tests need.
QTEST_MAIN(SnapshotTest)
#include "tst_snapshot.moc"
