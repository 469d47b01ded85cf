#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointF>
#include <QRegion>
#include <QWidget>

class QPainter;

// The launcher's background: the picture stretched over the window, with a pulsing glow,
// rising sparks and an ember drawn over it at the time of each paint. It lies behind every
// control and lets the mouse through to the central widget, where the window's drag starts.
class VelmoraFrame : public QWidget
{
public:
    VelmoraFrame(
        QWidget *parent, const QString &backgroundPath, const QPointF &glowCentre, const QColor &accent);
    ~VelmoraFrame() override;

    // Paints the whole frame as it looks t seconds after construction.
    void paintAt(QPainter &painter, double t);

    // The two layers of a paint: the picture stretched over `size`, then the glow, the sparks
    // and the ember over the frame's current size.
    static void paintPicture(QPainter &painter, const QSize &size, const QPixmap &picture);
    void paintEffects(QPainter &painter, double t) const;

    // The pixels of a frame of `size` that the effects can ever reach; elsewhere every paint
    // shows the same stretched picture.
    static QRegion effectsArea(const QSize &size, const QPointF &glowCentre);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap background;
    QElapsedTimer clock;
    QPointF glowCentre;
    QColor accent;
    // The stretched picture for the size and device pixel ratio it was made for: smooth
    // scaling of the whole picture on every one of 25 paints a second is most of the
    // launcher's cost at rest.
    QPixmap stretched;
    QSize stretchedSize;
    qreal stretchedRatio = 0.0;
};

void createAnimatedFrame(QWidget *central);
