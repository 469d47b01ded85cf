/*
 * Places a tool tip for two and a half seconds above the centre of `anchor`, in global
 * coordinates.
 */
#include "launcher/toast.h"

#include <QToolTip>
#include <QWidget>

void showToast(QWidget *anchor, QWidget *window, const QString &text)
{
    const QPoint pos = anchor->mapToGlobal(QPoint(anchor->width() / 2, -12));
    QToolTip::showText(pos, text, window, window->rect(), 2500);
}
