#include "launcher/assembly.h"

#include "launcher/controlwiring.h"
#include "launcher/demoprogress.h"
#include "launcher/demowindow.h"
#include "launcher/imageconversion.h"
#include "launcher/newsview.h"
#include "launcher/velmoraframe.h"
#include "ui_updater.h"

#include <QIcon>

void assembleLauncher(DemoWindow *window, Ui::Updater *ui)
{
    ui->setupUi(window);
    // The form makes the window application-modal, and Qt's X11 plugin activates a modal window
    // whenever it maps it, whatever WA_ShowWithoutActivating asks. A window that must not take the focus (the
    // review's) is alone in the application, so it has nothing to block and drops the modality.
    if (window->testAttribute(Qt::WA_ShowWithoutActivating))
        window->setWindowModality(Qt::NonModal);
    createAnimatedFrame(ui->centralWidget);
    wireControls(window, ui);

    ui->btnStartStop->setText(DemoProgress::runningButtonText());
    QObject::connect(
        ui->btnStartStop, &QAbstractButton::clicked, [ui, window] { toggleDemoTimers(ui, window); });

    styleNewsView(ui->webView);
    ui->webView->setHtml(newsPageHtml());

    ui->rbtnResolution1024->setChecked(true);
    window->setWindowIcon(QIcon(loadPixmapOnThisThread(QStringLiteral(":/theme/icon.png"))));
    window->setWindowTitle(QStringLiteral("Velmora — Tessaly · Preview"));
}
