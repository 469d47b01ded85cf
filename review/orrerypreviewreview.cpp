#include "review/orrerypreviewreview.h"

#include "launcher/demoprogress.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QWidget>

namespace {

// The bytes that QImage::save writes for a ".png" name at the default quality.
QByteArray encodePng(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

bool writeWhole(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

OrreryPreviewReview::OrreryPreviewReview(QWidget *window)
    : QObject(window)
    , window(window)
    , frames(0)
{
    // An empty value counts as unset: taken as it is, every name would begin with "/" and the
    // review would write into the file system root.
    if (qEnvironmentVariableIsEmpty("ORRERY_REVIEW_OUTPUT"))
        outputDir = QDir::currentPath() + QStringLiteral("/orrery-review");
    else
        outputDir = QString::fromLocal8Bit(qgetenv("ORRERY_REVIEW_OUTPUT"));
    // A directory that cannot be made shows up as the first frame failing to save.
    QDir().mkpath(outputDir);

    // Precise: a coarse timer drifts by a few milliseconds a tick, about 0.1 s over the review.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &OrreryPreviewReview::captureReviewFrame);
    QTimer::singleShot(900, this, &OrreryPreviewReview::startReview);
}

OrreryPreviewReview::~OrreryPreviewReview() = default;

void OrreryPreviewReview::startReview()
{
    const QList<QTimer *> timers = window->findChildren<QTimer *>();
    for (QTimer *candidate : timers) {
        if (candidate->property(DemoProgress::timerProperty).toBool())
            candidate->stop();
    }
    auditVisibleTexts();
    timer.start(120);
}

void OrreryPreviewReview::captureReviewFrame()
{
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Encoded once in memory: frame 000 and "snapshot.png" are the same picture, so the same
    // bytes; and a file that cannot take them all is a failed save, not a truncated picture.
    const QByteArray png = encodePng(image);
    // Appended, not substituted: the directory name may itself hold "%1".
    if (!writeWhole(outputDir + QStringLiteral("/frame-%1.png").arg(frames, 3, 10, QLatin1Char('0')), png)) {
        QCoreApplication::exit(3);
        return;
    }

    // Only the background may tell the frames apart: the controls are blanked before hashing.
    QImage blanked = image.copy();
    QPainter painter(&blanked);
    painter.setClipRegion(controlsRegion);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(blanked.rect(), Qt::transparent);
    painter.end();
    const QByteArray pixels(reinterpret_cast<const char *>(blanked.constBits()), int(blanked.sizeInBytes()));
    backgroundHashes.insert(QCryptographicHash::hash(pixels, QCryptographicHash::Sha256));

    if (frames == 0)
        writeWhole(outputDir + QStringLiteral("/snapshot.png"), png);
    ++frames;
    if (frames < 24)
        return;

    timer.stop();
    report.insert(QStringLiteral("frames"), frames);
    report.insert(QStringLiteral("background_unique_frames"), backgroundHashes.size());
    report.insert(QStringLiteral("background_animated"), backgroundHashes.size() > 1);
    const QIcon icon = window->windowIcon();
    report.insert(QStringLiteral("window_icon"), !icon.isNull());
    if (!icon.isNull())
        icon.pixmap(QSize(64, 64), QIcon::Normal, QIcon::Off)
            .save(outputDir + QStringLiteral("/window-icon.png"));

    // A report that is not written whole counts as not written (exit code 4). QSaveFile writes
    // into a temporary file and puts it in place as "runtime.json" only on commit, so a short
    // write (a full disk) never leaves a truncated report behind, and a directory named
    // "runtime.json" still fails at open. commit() does not see a failing flush of the file's
    // own buffer, hence the explicit flush; a file given up is discarded by the destructor.
    QSaveFile file(outputDir + QStringLiteral("/runtime.json"));
    if (!file.open(QIODevice::WriteOnly)) {
        QCoreApplication::exit(4);
        return;
    }
    const QByteArray json = QJsonDocument(report).toJson(QJsonDocument::Indented);
    if (file.write(json) != json.size() || !file.flush() || !file.commit()) {
        file.cancelWriting();
        QCoreApplication::exit(4);
        return;
    }
    QCoreApplication::exit(0);
}
