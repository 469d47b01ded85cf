#pragma once

#include <QPainter>
#include <QPixmap>
#include <QWidget>

// What the floor programs show: a frameless, translucent 960 × 640 window painting the picture at
// `path` (the launcher's background), stretched once, so that each paint blends the same pixels.
class FloorCanvas : public QWidget
{
public:
    explicit FloorCanvas(const QString &path)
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
