#pragma once

#include <QStringList>

class DemoWindow;
namespace Ui {
class Updater;
}

// Schedules the self-check that the command line names, if any: "--verify" wins over
// "--snapshot". Each option counts only as an argument exactly equal to it.
void scheduleSelfCheck(DemoWindow *window, Ui::Updater *ui, const QStringList &arguments);
