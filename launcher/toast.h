#pragma once

class QString;
class QWidget;

// Shows `text` as a tool tip 12 pixels above the middle of `anchor` for 2500 ms; it belongs
// to `window` and goes early when the pointer leaves the window.
void showToast(QWidget *anchor, QWidget *window, const QString &text);
