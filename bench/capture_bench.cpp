// Review schedule, in process: the window is built and shown as the program builds it, and
// the real review object ("--orrery-review") runs its 24 captures, one round after another.
// Each delivery of its 120 ms capture timer is timed, so a capture is measured with all its
// steps: grab, conversion, PNG, blanking, hash (and "snapshot.png" at the first one). A second
// phase repeats the steps with the same calls, timed one by one, to show where the time goes,
// and a third saves one frame at other PNG qualities (same pixels, other bytes) to show what
// they would gain. Prints one JSON object.

#include "app/glintegration.h"
#include "bench/benchstats.h"
#include "launcher/assembly.h"
#include "launcher/demowindow.h"
#include "launcher/imageconversion.h"
#include "review/orrerypreviewreview.h"
#include "ui_updater.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <chrono>
#include <functional>
#include <vector>

namespace {

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Times every delivery of the review's capture timer: the only parentless 120 ms QTimer.
class TimedApplication : public QApplication
{
public:
    TimedApplication(int &argc, char **argv)
        : QApplication(argc, argv)
    { }

    bool notify(QObject *receiver, QEvent *event) override
    {
        auto *timer = event->type() == QEvent::Timer ? qobject_cast<QTimer *>(receiver) : nullptr;
        if (!timer || timer->parent() || timer->interval() != 120)
            return QApplication::notify(receiver, event);
        const auto start = std::chrono::steady_clock::now();
        starts.append(std::chrono::duration<double, std::milli>(start.time_since_epoch()).count());
        const bool result = QApplication::notify(receiver, event);
        captures.append(msSince(start));
        return result;
    }

    QVector<double> captures;
    QVector<double> starts; // steady-clock milliseconds at which each capture began
};

OrreryPreviewReview *reviewOf(QWidget *window)
{
    const QObjectList children = window->children();
    for (QObject *child : children) {
        if (auto *review = dynamic_cast<OrreryPreviewReview *>(child))
            return review;
    }
    return nullptr;
}

// Runs `step` every 120 ms, `count` times, inside the event loop, as the review's timer would.
void every120ms(int count, const std::function<void(int)> &step)
{
    QTimer timer;
    int done = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        step(done);
        if (++done == count)
            QCoreApplication::exit(0);
    });
    timer.start(120);
    QCoreApplication::exec();
}

QJsonObject stepMedians(QWidget *window, const QRegion &controls, const QString &dir, int count)
{
    QVector<double> grab, convert, save, blank, hash, total;
    every120ms(count, [&](int index) {
        const auto start = std::chrono::steady_clock::now();
        const QPixmap pixmap = window->grab();
        grab.append(msSince(start));
        auto mark = std::chrono::steady_clock::now();
        const QImage image = convertOnThisThread(pixmap.toImage(), QImage::Format_ARGB32);
        convert.append(msSince(mark));
        mark = std::chrono::steady_clock::now();
        image.save(dir + QStringLiteral("/step-%1.png").arg(index, 3, 10, QLatin1Char('0')));
        save.append(msSince(mark));
        mark = std::chrono::steady_clock::now();
        QImage blanked = image.copy();
        QPainter painter(&blanked);
        painter.setClipRegion(controls);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(blanked.rect(), Qt::transparent);
        painter.end();
        blank.append(msSince(mark));
        mark = std::chrono::steady_clock::now();
        const QByteArray pixels(
            reinterpret_cast<const char *>(blanked.constBits()), int(blanked.sizeInBytes()));
        QCryptographicHash::hash(pixels, QCryptographicHash::Sha256);
        hash.append(msSince(mark));
        total.append(msSince(start));
    });
    QJsonObject steps;
    steps.insert(QStringLiteral("grab_ms"), BenchStats::median(grab));
    steps.insert(QStringLiteral("to_argb32_ms"), BenchStats::median(convert));
    steps.insert(QStringLiteral("save_png_ms"), BenchStats::median(save));
    steps.insert(QStringLiteral("blank_ms"), BenchStats::median(blank));
    steps.insert(QStringLiteral("sha256_ms"), BenchStats::median(hash));
    steps.insert(QStringLiteral("total_ms"), BenchStats::median(total));
    steps.insert(QStringLiteral("runs"), count);
    return steps;
}

// What another PNG quality would cost and weigh; the decoded pixels must stay the same.
QJsonArray pngQualities(const QImage &image, const QString &dir)
{
    QJsonArray levels;
    for (int quality : { -1, 90, 80, 50 }) {
        const QString name = dir + QStringLiteral("/quality%1.png").arg(quality);
        QVector<double> times;
        for (int i = 0; i < 7; ++i) {
            const auto start = std::chrono::steady_clock::now();
            image.save(name, nullptr, quality);
            times.append(msSince(start));
        }
        QJsonObject level;
        level.insert(QStringLiteral("quality"), quality);
        level.insert(QStringLiteral("save_ms"), BenchStats::median(times));
        level.insert(QStringLiteral("bytes"), QFileInfo(name).size());
        level.insert(
            QStringLiteral("same_pixels"), QImage(name).convertToFormat(QImage::Format_ARGB32) == image);
        levels.append(level);
    }
    return levels;
}

} // namespace

int main(int argc, char *argv[])
{
    // Built as the program builds it, with the review option that the window looks for.
    chooseNoGlIntegration();
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    char reviewOption[] = "--orrery-review";
    std::vector<char *> arguments(argv, argv + argc);
    arguments.push_back(reviewOption);
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    TimedApplication app(count, arguments.data());
    const int rounds = BenchStats::intOption(QCoreApplication::arguments(), QStringLiteral("--rounds"), 3);

    QTemporaryDir output;
    qputenv("ORRERY_REVIEW_OUTPUT", output.path().toLocal8Bit());
    QFontDatabase::addApplicationFont(QStringLiteral(":/data/Res/UI_QUARRYGATE/TAHOMABD.TTF"));
    DemoWindow window;
    Ui::Updater ui;
    assembleLauncher(&window, &ui);
    window.show();
    QCoreApplication::processEvents(QEventLoop::AllEvents);

    QRegion controls;
    QVector<double> roundTimes;
    for (int round = 0; round < rounds; ++round) {
        // The window made the first review object itself; later rounds start a fresh one.
        if (round > 0)
            new OrreryPreviewReview(&window);
        QElapsedTimer clock;
        clock.start();
        if (app.exec() != 0) {
            QTextStream(stderr) << "The review failed.\n";
            return 1;
        }
        roundTimes.append(clock.nsecsElapsed() / 1e6);
        OrreryPreviewReview *review = reviewOf(&window);
        controls = review->controls();
        delete review;
    }

    QJsonObject result;
    result.insert(QStringLiteral("capture_median_ms"), BenchStats::median(app.captures));
    result.insert(QStringLiteral("capture_worst_ms"), BenchStats::worst(app.captures));
    result.insert(QStringLiteral("capture_first_ms"), app.captures.value(0));
    result.insert(QStringLiteral("captures"), app.captures.size());
    QJsonArray all;
    for (double capture : qAsConst(app.captures))
        all.append(capture);
    result.insert(QStringLiteral("capture_all_ms"), all);
    // How far the captures drift from their 120 ms schedule over a round: the 24th begins
    // 23 × 120 ms after the first when the timer keeps time.
    QVector<double> drifts;
    for (int first = 0; first + 23 < app.starts.size(); first += 24)
        drifts.append(app.starts.at(first + 23) - app.starts.at(first) - 23 * 120.0);
    result.insert(QStringLiteral("schedule_drift_median_ms"), BenchStats::median(drifts));
    // From the start of the event loop to the 24th frame on disk; ideally 900 + 24 × 120.
    result.insert(QStringLiteral("round_median_ms"), BenchStats::median(roundTimes));

    // The text audit runs between the review's start and its first capture.
    QVector<double> audits;
    for (int i = 0; i < 5; ++i) {
        OrreryPreviewReview probe(&window);
        const auto start = std::chrono::steady_clock::now();
        probe.auditVisibleTexts();
        audits.append(msSince(start));
    }
    result.insert(QStringLiteral("audit_median_ms"), BenchStats::median(audits));

    result.insert(QStringLiteral("steps"), stepMedians(&window, controls, output.path(), 24));
    const QImage frame = convertOnThisThread(window.grab().toImage(), QImage::Format_ARGB32);
    result.insert(QStringLiteral("png_qualities"), pngQualities(frame, output.path()));
    QTextStream(stdout) << QJsonDocument(result).toJson(QJsonDocument::Compact) << '\n';
    return 0;
}
