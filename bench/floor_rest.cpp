// The floor of the cost at rest: a frameless, translucent 960 × 640 window that repaints
// itself every 40 ms from a picture stretched once. The picture is the file given as the
// first argument (the launcher's background), so that each paint blends the same pixels.

#include "app/glintegration.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class Canvas : public QWidget
{
public:
    explicit Canvas(const QString &path)
        : QWidget(nullptr, Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        resize(960, 640);
        picture = QPixmap(path).scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawPixmap(0, 0, picture); }

private:
    QPixmap picture;
};

} // namespace

int main(int argc, char *argv[])
{
    chooseNoGlIntegration(); // as the launcher starts
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    Canvas canvas(arguments.value(1));
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, &canvas, [&canvas] { canvas.update(); });
    repaint.start(40);
    canvas.show();
    return app.exec();
}
