// The floor of start-up to a saved picture: the least a program needs to show the launcher's
// picture (the file given as the first argument) in a frameless, translucent 960 × 640 window
// with a web view, wait the same 450 ms, save a grab and end. The same picture, so that the saved
// PNG carries the same pixels: its encoding is most of the cost of saving it. The web view starts
// at "about:blank" as Qt Designer places every QWebView: QtWebKit answers the first URL it loads by
// loading OpenSSL to learn whether HTTP/2 could be negotiated, a cost of the view, not of the launcher.

#include "app/glintegration.h"
#include "bench/floorcanvas.h"

#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <QWebView>

int main(int argc, char *argv[])
{
    chooseNoGlIntegration(); // as the launcher starts
    QApplication app(argc, argv);
    FloorCanvas window(QCoreApplication::arguments().value(1));
    auto *view = new QWebView(&window);
    view->setGeometry(393, 218, 378, 111); // where the launcher has its news
    view->setUrl(QUrl(QStringLiteral("about:blank")));
    view->setHtml(QStringLiteral("<p>Floor of the start-up.</p>"));
    window.show();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QTimer::singleShot(450, Qt::PreciseTimer, &window,
        [&window] { QCoreApplication::exit(window.grab().save(QStringLiteral("floor.png")) ? 0 : 1); });
    return app.exec();
}
