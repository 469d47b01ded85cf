#pragma once

#include <QString>

class DemoWindow;
class QPixmap;
namespace Ui {
class Updater;
}

// Saves `picture` as PNG under the first free name VELMORA_TESSALY_demo_ver_<n>.png in the
// current directory (n from 1; files and directories both take a name). The file is created
// exclusively, so a name taken meanwhile by someone else moves on to the next number.
// Returns the name written, or an empty string when nothing could be saved.
QString saveNumberedSnapshot(const QPixmap &picture);

// Shows a fixed moment of the update, saves a picture of the whole window and ends the
// program: 0 when the picture was written, 1 when not.
void saveDemoSnapshot(DemoWindow *window, Ui::Updater *ui);
