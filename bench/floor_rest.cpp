// The floor of the cost at rest: a frameless, translucent 960 × 640 window that repaints
// itself every 40 ms from a picture stretched once. The picture is the file given as the
// first argument (the launcher's background), so that each paint blends the same pixels.

#include "app/glintegration.h"
#include "bench/floorcanvas.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    chooseNoGlIntegration(); // as the launcher starts
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    FloorCanvas canvas(arguments.value(1));
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, &canvas, [&canvas] { canvas.update(); });
    repaint.start(40);
    canvas.show();
    return app.exec();
}
