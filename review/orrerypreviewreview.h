#pragma once

#include "review/filedescriptor.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QRegion>
#include <QSet>
#include <QString>
#include <QTimer>

class QFont;
class QWidget;

// "--orrery-review": a child of the window under review. It freezes the simulated update,
// audits every visible text once, captures 24 frames and writes them with "runtime.json"
// into the output directory, then ends the event loop with 0, 3 (a frame not saved) or 4
// (the report not written).
class OrreryPreviewReview : public QObject
{
public:
    explicit OrreryPreviewReview(QWidget *window);
    ~OrreryPreviewReview() override;

    // The text audit: fills controlsRegion and six members of the report.
    void auditVisibleTexts();
    // Records the problems of one text and the font families that shape it.
    static void auditTextGlyphs(const QString &text, const QFont &font, const QString &name,
        QJsonArray &problems, QSet<QString> &families);

    const QJsonObject &findings() const { return report; }
    const QRegion &controls() const { return controlsRegion; }
    const QTimer &captureTimer() const { return timer; }

private:
    void startReview();
    void captureReviewFrame();

    QWidget *window;
    QTimer timer; // no parent: searches of the window's tree never find it
    FileDescriptor outputDirectory; // opened once: later changes on its path do not move the files
    QRegion controlsRegion;
    QSet<QByteArray> backgroundHashes;
    QJsonObject report;
    int frames;
};
