#pragma once

#include <QImage>

class DemoWindow;
class QWidget;
namespace Ui {
class Updater;
}

// First half of the self-test: checks the window's settings, drives its controls and a drag,
// freezes the demo cycle, pictures the window and schedules the second half 650 ms later.
void verifyStageA(DemoWindow *window, Ui::Updater *ui);

// Second half: pictures the window again, writes verification.json and ends the program with
// 0 when every check held and the background moved between the pictures, else 1.
void verifyStageB(QWidget *window, const QImage &firstFrame, bool checksOk);
