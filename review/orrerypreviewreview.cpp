#include "review/orrerypreviewreview.h"

#include "launcher/demoprogress.h"
#include "launcher/imageconversion.h"
#include "review/outputfile.h"
#include "review/pngencoding.h"
#include "review/reviewdirectory.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QIcon>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {

// The variable's own bytes: decoded and encoded again, a name that is not text in the locale's
// encoding would become another directory's. An empty value names no directory at all, so it
// counts as unset. A directory the caller names is their own choice and is taken as it stands;
// the default one is not used where a neighbour may have chosen it. Without a directory the first
// frame fails to save.
int openOutputDirectory()
{
    return openReviewDirectory(qgetenv("ORRERY_REVIEW_OUTPUT"));
}

} // namespace

OrreryPreviewReview::OrreryPreviewReview(QWidget *window)
    : QObject(window)
    , window(window)
    , outputDirectory(openOutputDirectory())
    , frames(0)
{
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
    // Once the grab's pixmap is gone its picture is this image's alone: converted where it lies.
    QImage grabbed = window->grab().toImage();
    const QImage image = convertOnThisThread(std::move(grabbed), QImage::Format_ARGB32);
    // Encoded once in memory: frame 000 and "snapshot.png" are the same picture, so the same
    // bytes. A picture that cannot be encoded (an empty grab) is a failed save like a file that
    // cannot take all the bytes.
    const QByteArray png = encodePng(image);
    const QString frameName = QStringLiteral("frame-%1.png").arg(frames, 3, 10, QLatin1Char('0'));
    if (png.isEmpty() || !writeOutputFileAt(outputDirectory.get(), frameName, png)) {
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
        writeOutputFileAt(outputDirectory.get(), QStringLiteral("snapshot.png"), png);
    ++frames;
    if (frames < 24)
        return;

    timer.stop();
    report.insert(QStringLiteral("frames"), frames);
    report.insert(QStringLiteral("background_unique_frames"), backgroundHashes.size());
    report.insert(QStringLiteral("background_animated"), backgroundHashes.size() > 1);
    const QIcon icon = window->windowIcon();
    report.insert(QStringLiteral("window_icon"), !icon.isNull());
    if (!icon.isNull()) {
        const QByteArray iconPng = encodePng(icon.pixmap(QSize(64, 64), QIcon::Normal, QIcon::Off).toImage());
        if (!iconPng.isEmpty())
            writeOutputFileAt(outputDirectory.get(), QStringLiteral("window-icon.png"), iconPng);
    }

    // A report that is not written whole counts as not written (exit code 4), and no truncated
    // report is left behind for a reader to trust.
    const QByteArray json = QJsonDocument(report).toJson(QJsonDocument::Indented);
    QCoreApplication::exit(
        writeOutputFileAt(outputDirectory.get(), QStringLiteral("runtime.json"), json) ? 0 : 4);
}
