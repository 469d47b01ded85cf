#include "review/verify.h"

#include "launcher/demoprogress.h"
#include "launcher/demowindow.h"
#include "review/outputfile.h"
#include "review/pngencoding.h"
#include "ui_updater.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QTimer>

namespace {

// A press on the window itself, a move by (35, 20) with the left button held, a release:
// the window's drag filter sees them whatever child lies under the point.
void dragWindow(QWidget *window)
{
    const QPoint local(470, 125);
    const QPoint delta(35, 20);
    const QPoint global = window->mapToGlobal(local);
    QMouseEvent press(
        QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QMouseEvent move(
        QEvent::MouseMove, local + delta, global + delta, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QMouseEvent release(
        QEvent::MouseButtonRelease, local, global + delta, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}

} // namespace

void verifyStageA(DemoWindow *window, Ui::Updater *ui)
{
    // Once a check fails the later ones are not even looked at; the actions always run.
    bool checksOk = !window->windowIcon().isNull() && window->testAttribute(Qt::WA_TranslucentBackground);

    ui->rbtnResolution800->click();
    if (checksOk)
        checksOk = ui->rbtnResolution800->isChecked() && !ui->rbtnResolution1024->isChecked();
    ui->rbtnResolution1024->click();

    ui->btnStartStop->click();
    if (checksOk)
        checksOk = ui->btnStartStop->text() == DemoProgress::pausedButtonText();
    ui->btnStartStop->click();
    if (checksOk)
        checksOk = ui->btnStartStop->text() == DemoProgress::runningButtonText();

    ui->btnStartGame->click();
    if (checksOk)
        checksOk = ui->lblUpdateMsg2->text().indexOf(QStringLiteral("DEMO"), 0, Qt::CaseSensitive) >= 0;

    const QPoint before = window->pos();
    dragWindow(window);
    if (checksOk)
        checksOk = window->pos() == before + QPoint(35, 20);

    const auto timers = window->findChildren<QTimer *>();
    for (QTimer *timer : timers) {
        if (timer->interval() == DemoProgress::tickInterval)
            timer->stop();
    }

    const QImage firstFrame = window->grab().toImage();
    writePngFile(QStringLiteral("verify-frame-a.png"), firstFrame);

    QTimer::singleShot(650, Qt::PreciseTimer, window,
        [window, firstFrame, checksOk] { verifyStageB(window, firstFrame, checksOk); });
}

void verifyStageB(QWidget *window, const QImage &firstFrame, bool checksOk)
{
    const QImage secondFrame = window->grab().toImage();
    writePngFile(QStringLiteral("verify-frame-b.png"), secondFrame);
    const bool framesDiffer = firstFrame != secondFrame;
    const bool passed = checksOk && framesDiffer;

    QJsonObject report;
    report.insert(QStringLiteral("passed"), passed);
    report.insert(QStringLiteral("animation_frames_differ"), framesDiffer);
    report.insert(QStringLiteral("controls_drag_icon_alpha"), checksOk);
    // A report that cannot be written leaves the verdict, and so the exit code, as it is.
    writeOutputFile(
        QStringLiteral("verification.json"), QJsonDocument(report).toJson(QJsonDocument::Indented));
    QCoreApplication::exit(passed ? 0 : 1);
}
