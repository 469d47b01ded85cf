#pragma once

class QWidget;
namespace Ui {
class Updater;
}

// Turns the freshly built form into a working panel: cursors and tool tip, the news view's links
// (which only show a notice), the running demo cycle, and every button but start/stop connected.
void wireControls(QWidget *window, Ui::Updater *ui);
