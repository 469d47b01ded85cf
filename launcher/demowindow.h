#pragma once

#include <QMainWindow>
#include <QPoint>

// The launcher's only top-level window: frameless and translucent, moved by dragging its
// background with the left mouse button. The drag is an application-wide event filter, so
// it sees presses on whichever child widget lies under the cursor.
class DemoWindow : public QMainWindow
{
public:
    DemoWindow();
    ~DemoWindow() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool dragging;
    QPoint dragOffset;
};

// With "--orrery-review" on the command line: shows the window unactivated and fully
// transparent and creates the review object once events are first processed.
void enableReviewMode(QWidget *window);
