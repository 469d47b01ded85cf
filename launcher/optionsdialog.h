#pragma once

class QWidget;

// Runs the demo options dialog modally; it shows two made-up options and stores nothing.
void showOptionsDialog(QWidget *window);
