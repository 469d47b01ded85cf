#pragma once

#include <QString>

class QTimer;
class QWidget;
namespace Ui {
class Updater;
}

// The simulated update: a cycle of 330 ticks of 90 ms that starts over when it ends.
namespace DemoProgress {
constexpr int cycleLength = 330;
constexpr int tickInterval = 90;
// Marks the cycle's timer, so that the self-checks can find and stop it without a pointer to it.
constexpr char timerProperty[] = "orreryDemoProgress";
// The start/stop button's text while the cycle runs, and while it is paused.
inline QString runningButtonText()
{
    return QStringLiteral("Dừng Lại");
}
inline QString pausedButtonText()
{
    return QStringLiteral("Chạy Lại");
}
} // namespace DemoProgress

// Shows the step `*counter` of the cycle and moves the counter on.
void tickDemoProgress(Ui::Updater *ui, int *counter);

// Pauses every running 90 ms timer of `window` and resumes every stopped one.
void toggleDemoTimers(Ui::Updater *ui, QWidget *window);

// Stands in for starting the game: stops the cycle and says that nothing is started.
void enterGameDemo(Ui::Updater *ui, QTimer *timer, QWidget *window);
