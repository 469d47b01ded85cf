/*
 * Reads the self-check options from the command line and schedules the chosen timed check as a
 * precise single shot on the window, which fires once the event loop runs.
 */
#include "review/selfcheck.h"

#include "launcher/demowindow.h"
#include "review/snapshot.h"
#include "review/verify.h"

#include <QTimer>

SelfCheckModes selfCheckModes(const QStringList &arguments)
{
    SelfCheckModes modes;
    // Tested first, so "--verify" wins when both options are given.
    if (arguments.contains(QStringLiteral("--verify"), Qt::CaseSensitive))
        modes.timed = SelfCheckMode::Verify;
    else if (arguments.contains(QStringLiteral("--snapshot"), Qt::CaseSensitive))
        modes.timed = SelfCheckMode::Snapshot;
    modes.review = arguments.contains(QStringLiteral("--orrery-review"), Qt::CaseSensitive);
    return modes;
}

void scheduleSelfCheck(DemoWindow *window, Ui::Updater *ui, SelfCheckMode mode)
{
    switch (mode) {
    case SelfCheckMode::None:
        break;
    case SelfCheckMode::Verify:
        // With the window as the timer's context, the shot is dropped if the window is destroyed
        // first.
        QTimer::singleShot(350, Qt::PreciseTimer, window, [window, ui] { verifyStageA(window, ui); });
        break;
    case SelfCheckMode::Snapshot:
        QTimer::singleShot(450, Qt::PreciseTimer, window, [window, ui] { saveDemoSnapshot(window, ui); });
        break;
    }
}
