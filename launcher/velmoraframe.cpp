#include "launcher/velmoraframe.h"

#include "launcher/frameeffects.h"
#include "launcher/imageconversion.h"

#include <QIcon>
#include <QPainter>
#include <QRadialGradient>
#include <QTimer>
#include <QTransform>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <QtMath>

namespace {

constexpr double designWidth = 1536.0;
constexpr double designHeight = 1024.0;

// The design space stretched over a frame of `size`.
QTransform designToFrame(const QSize &size)
{
    return QTransform::fromScale(size.width() / designWidth, size.height() / designHeight);
}

// Where the glow and the ember lie, for their paint and for the area the timer repaints alike:
// a rectangle moved in one and not the other would leave stale pixels on screen.
struct EffectGeometry
{
    QTransform toFrame; // effect space (the design space's inner 1488 × 992) to frame pixels
    QRectF glow;
    QRectF ember; // its gradient fills the width from the centre
};

EffectGeometry effectGeometry(const QSize &size, const QPointF &glowCentre)
{
    QTransform toFrame = designToFrame(size);
    toFrame.translate(24.0, 16.0);
    toFrame.scale(0.96875, 0.96875);
    return { toFrame, QRectF(glowCentre.x() - 34, glowCentre.y() - 24, 68, 48), QRectF(756, 902, 44, 50) };
}

} // namespace

VelmoraFrame::VelmoraFrame(
    QWidget *parent, const QString &backgroundPath, const QPointF &glowCentre, const QColor &accent)
    : QWidget(parent, Qt::WindowFlags())
    , background(loadPixmapOnThisThread(backgroundPath))
    , glowCentre(glowCentre)
    , accent(accent)
{
    setObjectName(QStringLiteral("velmoraAnimatedFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(parent->rect());
    parent->window()->setWindowIcon(QIcon(loadPixmapOnThisThread(QStringLiteral(":/theme/icon.png"))));
    const auto views = parent->findChildren<QWebView *>();
    for (QWebView *view : views) {
        view->page()->mainFrame()->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
        view->page()->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    }
    clock.start();

    auto *repaintTimer = new QTimer(this);
    connect(repaintTimer, &QTimer::timeout, this, [this] {
        // Nobody sees a hidden or minimised window: spare the paints. Only the effects move, so
        // only their area is repainted: the whole frame would repaint every control and the
        // news view above it 25 times a second, to the same pixels.
        if (isVisible() && !window()->isMinimized())
            update(effectsArea(size(), this->glowCentre));
    });
    repaintTimer->start(40);
    lower();
}

VelmoraFrame::~VelmoraFrame() = default;

void VelmoraFrame::paintPicture(QPainter &painter, const QSize &size, const QPixmap &picture)
{
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setWorldTransform(designToFrame(size), true);
    painter.drawPixmap(QRectF(0, 0, designWidth, designHeight), picture, QRectF(0, 0, 0, 0));
    painter.restore();
}

QRegion VelmoraFrame::effectsArea(const QSize &size, const QPointF &glowCentre)
{
    const EffectGeometry geometry = effectGeometry(size, glowCentre);
    QRectF sparks;
    for (int i = 0; i < FrameEffects::sparkCount; ++i)
        sparks |= FrameEffects::sparkReach(i);
    // Two pixels more for the antialiased edges.
    QRegion area;
    for (const QRectF &effect : { geometry.glow, sparks, geometry.ember })
        area += geometry.toFrame.mapRect(effect).toAlignedRect().adjusted(-2, -2, 2, 2);
    return area;
}

void VelmoraFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintAt(painter, clock.elapsed() / 1000.0);
}

void VelmoraFrame::paintAt(QPainter &painter, double t)
{
    if (!background.isNull()) {
        // Stretched at the device's own resolution: a picture of the logical size would be
        // blown up, softer than a direct paint, wherever a logical pixel is more than one.
        const qreal ratio = painter.device()->devicePixelRatioF();
        if (stretchedSize != size() || stretchedRatio != ratio) {
            // Rendered exactly as a direct paint onto a transparent surface would render it.
            QImage image(
                qCeil(width() * ratio), qCeil(height() * ratio), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter cachePainter(&image);
            paintPicture(cachePainter, size(), background);
            cachePainter.end();
            stretched = QPixmap::fromImage(std::move(image));
            stretchedSize = size();
            stretchedRatio = ratio;
        }
        painter.drawPixmap(0, 0, stretched);
    }
    paintEffects(painter, t);
}

void VelmoraFrame::paintEffects(QPainter &painter, double t) const
{
    const EffectGeometry geometry = effectGeometry(size(), glowCentre);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setWorldTransform(geometry.toFrame, true);

    const FrameEffects::Pulse pulse = FrameEffects::pulseAt(t);
    QRadialGradient glow(glowCentre, pulse.glowRadius);
    glow.setColorAt(0.0, QColor(255, 215, 104, 190));
    glow.setColorAt(0.23, QColor(255, 58, 16, pulse.glowMiddleAlpha));
    glow.setColorAt(1.0, QColor(240, 20, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(geometry.glow);

    for (int i = 0; i < FrameEffects::sparkCount; ++i) {
        const FrameEffects::Spark spark = FrameEffects::sparkAt(i, t);
        QColor colour = accent;
        colour.setAlpha(spark.alpha);
        painter.setBrush(QBrush(colour, Qt::SolidPattern));
        painter.drawEllipse(
            QRectF(spark.centre.x() - spark.rx, spark.centre.y() - spark.ry, 2 * spark.rx, 2 * spark.ry));
    }

    QRadialGradient ember(geometry.ember.center(), geometry.ember.width() / 2);
    ember.setColorAt(0.0, QColor(255, 60, 35, pulse.emberInnerAlpha));
    ember.setColorAt(1.0, QColor(255, 10, 5, 0));
    painter.setBrush(ember);
    painter.drawEllipse(geometry.ember);
}

void createAnimatedFrame(QWidget *central)
{
    central->resize(central->parentWidget()->size());
    new VelmoraFrame(central, QStringLiteral(":/velmora_tessaly/background-v1.png"), QPointF(1248.0, 174.0),
        QColor(QStringLiteral("#efc778")));
}
