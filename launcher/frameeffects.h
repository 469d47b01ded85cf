#pragma once

#include <QPointF>
#include <QRectF>

// The animated decorations of the launcher background as pure functions of the time t in
// seconds since the frame was built. All values are in effect space (the 1536 × 1024 design
// space shrunk into its inner 1488 × 992 rectangle).
namespace FrameEffects {

constexpr int sparkCount = 22;

struct Pulse
{
    double pulse; // 0 to 1
    int k; // pulse × −65, truncated toward zero: −65 to 0
    double glowRadius; // 24 to 32
    int glowMiddleAlpha; // 100 to 165
    int emberInnerAlpha; // 65 to 130
};

struct Spark
{
    QPointF centre;
    int alpha; // 45 to 135
    double rx;
    double ry;
};

Pulse pulseAt(double t);
int sparkBaseX(int index);
Spark sparkAt(int index, double t);
// Every point that spark `index` covers at some time: its whole rise and sway.
QRectF sparkReach(int index);

} // namespace FrameEffects
