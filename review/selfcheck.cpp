#include "review/selfcheck.h"

#include "launcher/demowindow.h"
#include "review/snapshot.h"
#include "review/verify.h"

#include <QTimer>

void scheduleSelfCheck(DemoWindow *window, Ui::Updater *ui, const QStringList &arguments)
{
    if (arguments.contains(QStringLiteral("--verify"))) {
        QTimer::singleShot(350, Qt::PreciseTimer, window, [window, ui] { verifyStageA(window, ui); });
    } else if (arguments.contains(QStringLiteral("--snapshot"))) {
        QTimer::singleShot(450, Qt::PreciseTimer, window, [window, ui] { saveDemoSnapshot(window, ui); });
    }
}
