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
