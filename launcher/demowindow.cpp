#include "launcher/demowindow.h"

#include "review/orrerypreviewreview.h"
#include "review/selfcheck.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWebView>

namespace {

bool isWebView(const QObject *object)
{
    return qobject_cast<const QWebView *>(object) || object->inherits("QWebView");
}

} // namespace

DemoWindow::DemoWindow()
    : QMainWindow(nullptr, Qt::WindowFlags())
    , dragging(false)
    , dragOffset(0, 0)
{
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    QCoreApplication::instance()->installEventFilter(this);
    enableReviewMode(this);
}

DemoWindow::~DemoWindow()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool DemoWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only widgets of this window: the options dialog and tool tips are windows of their own.
    if (!watched || !watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != this)
        return false;
    auto *widget = static_cast<QWidget *>(watched);

    if (event->type() == QEvent::MouseButtonRelease)
        dragging = false;

    if (event->type() == QEvent::MouseMove && dragging) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() & Qt::LeftButton) {
            move(mouse->globalPos() - dragOffset);
            return true;
        }
        dragging = false; // the button went up outside our sight
    }

    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && !qobject_cast<QAbstractButton *>(widget)
            && !isWebView(widget)) {
            // Presses inside the news view belong to its links.
            for (QObject *ancestor = widget->parent(); ancestor && ancestor != this;
                 ancestor = ancestor->parent()) {
                if (isWebView(ancestor))
                    return false;
            }
            dragging = true;
            dragOffset = mouse->globalPos() - frameGeometry().topLeft();
            return true;
        }
    }

    return QMainWindow::eventFilter(watched, event);
}

void enableReviewMode(QWidget *window)
{
    if (!selfCheckModes(QCoreApplication::arguments()).review)
        return;
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setWindowOpacity(0.0);
    // Deferred so that the review starts with a window that is built, styled and shown.
    QTimer::singleShot(0, window, [window] { new OrreryPreviewReview(window); });
}
