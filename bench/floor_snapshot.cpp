// The floor of start-up to a saved picture: the least a program needs to show a frameless,
// translucent 960 × 640 window with a web view, wait the same 450 ms, save a grab and end.

#include "app/glintegration.h"

#include <QApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QTimer>
#include <QWebView>

int main(int argc, char *argv[])
{
    chooseNoGlIntegration(); // as the launcher starts
    QApplication app(argc, argv);
    QMainWindow window(nullptr, Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(960, 640);
    auto *view = new QWebView(&window);
    window.setCentralWidget(view);
    view->setHtml(QStringLiteral("<p>Floor of the start-up.</p>"));
    window.show();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QTimer::singleShot(450, Qt::PreciseTimer, &window,
        [&window] { QCoreApplication::exit(window.grab().save(QStringLiteral("floor.png")) ? 0 : 1); });
    return app.exec();
}
