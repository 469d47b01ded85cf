#pragma once

class DemoWindow;
namespace Ui {
class Updater;
}

// Builds the form into the window and brings it to life, in the order the launcher relies on:
// form, animated frame, control wiring, start/stop toggle, news view, resolution choice,
// icon and title. The window is left hidden; `ui` must outlive the window's event loop.
void assembleLauncher(DemoWindow *window, Ui::Updater *ui);
