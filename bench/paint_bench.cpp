// Paint: one paint of the animated frame at 960 × 640 through the real class, against its
// floor, one plain blit of a 960 × 640 pixmap of the same picture into the same image.
// Prints one JSON object: the medians in milliseconds and the number of timed runs of each.

#include "bench/benchstats.h"
#include "launcher/velmoraframe.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTextStream>
#include <chrono>

namespace {

template<typename Paint> double timeOnce(QImage &target, Paint paint)
{
    const auto start = std::chrono::steady_clock::now();
    QPainter painter(&target);
    paint(painter);
    painter.end();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int runs = BenchStats::intOption(app.arguments(), QStringLiteral("--runs"), 400);

    QWidget parent;
    parent.resize(960, 640);
    const QString path = QStringLiteral(":/velmora_tessaly/background-v1.png");
    // What start-up pays for the frame: the picture's decoding, then the first paint, which
    // stretches the picture once.
    const auto start = std::chrono::steady_clock::now();
    VelmoraFrame frame(&parent, path, QPointF(1248.0, 174.0), QColor(QStringLiteral("#efc778")));
    const double construction
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    // The floor blits the very pixels that the frame's picture layer shows.
    QImage picture(frame.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter picturePainter(&picture);
    VelmoraFrame::paintPicture(picturePainter, frame.size(), QPixmap(path));
    picturePainter.end();
    const QPixmap plain = QPixmap::fromImage(picture);

    QImage target(frame.size(), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    const double firstPaint = timeOnce(target, [&](QPainter &painter) { frame.paintAt(painter, 0.0); });
    QVector<double> ours;
    QVector<double> floor;
    // Alternated, so that a slow moment of the machine hits both sides alike; the first
    // rounds only warm the caches (and build the frame's stretched picture).
    const int warmUp = 20;
    for (int i = 0; i < warmUp + runs; ++i) {
        const double t = i * 0.04;
        const double paint = timeOnce(target, [&](QPainter &painter) { frame.paintAt(painter, t); });
        const double blit = timeOnce(target, [&](QPainter &painter) { painter.drawPixmap(0, 0, plain); });
        if (i >= warmUp) {
            ours.append(paint);
            floor.append(blit);
        }
    }

    QJsonObject result;
    result.insert(QStringLiteral("ours_ms"), BenchStats::median(ours));
    result.insert(QStringLiteral("floor_ms"), BenchStats::median(floor));
    result.insert(QStringLiteral("ours_worst_ms"), BenchStats::worst(ours));
    result.insert(QStringLiteral("runs"), runs);
    result.insert(QStringLiteral("construction_ms"), construction);
    result.insert(QStringLiteral("first_paint_ms"), firstPaint);
    QTextStream(stdout) << QJsonDocument(result).toJson(QJsonDocument::Compact) << '\n';
    return 0;
}
