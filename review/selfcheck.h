#pragma once

#include <QStringList>

class DemoWindow;
namespace Ui {
class Updater;
}

// The timed self-check that start-up schedules.
enum class SelfCheckMode { None, Snapshot, Verify };

// What the command line asks for. Each option counts only as an argument exactly equal to it,
// at any position. "--verify" wins over "--snapshot"; "--orrery-review" is prepared by the window
// itself and stands beside either of them.
struct SelfCheckModes
{
    SelfCheckMode timed = SelfCheckMode::None;
    bool review = false;
};

// The one place that reads the options out of `arguments` (as QCoreApplication::arguments()
// gives them).
SelfCheckModes selfCheckModes(const QStringList &arguments);

// Schedules the timed self-check `mode` on the window, if any.
void scheduleSelfCheck(DemoWindow *window, Ui::Updater *ui, SelfCheckMode mode);
