#include "launcher/frameeffects.h"

#include <cmath>

namespace FrameEffects {

namespace {

// Each spark rises from its bottom through the whole rise, then starts again at the bottom,
// swaying up to the sway either side of its base.
constexpr double sparkBottom = 275.0;
constexpr double sparkRise = 185.0;
constexpr double sparkSway = 9.0;

} // namespace

Pulse pulseAt(double t)
{
    const double pulse = std::sin(2.1 * t) * 0.5 + 0.5;
    const int k = static_cast<int>(pulse * -65.0); // toward zero: −32.5 becomes −32
    return { pulse, k, pulse * 8.0 + 24.0, 100 - k, 65 - k };
}

int sparkBaseX(int index)
{
    return (43 * index) % 790 + 510;
}

Spark sparkAt(int index, double t)
{
    const double i = index;
    const double phase = ((index & 3) * 0.025 + 0.12) * t + i * 0.137;
    const double x = std::sin(i + t) * sparkSway + sparkBaseX(index);
    const int whole = static_cast<int>(std::floor(phase));
    const double y = sparkBottom - (phase - whole) * sparkRise;
    const int a = static_cast<int>((std::sin(1.7 * t + i) * 0.5 + 0.5) * -90.0);
    const int m = index % 3;
    return { QPointF(x, y), 45 - a, m * 0.5 + 1.0, m + 1.8 };
}

QRectF sparkReach(int index)
{
    const Spark spark = sparkAt(index, 0.0); // the radii are the same at any time
    const double halfWidth = sparkSway + spark.rx;
    return QRectF(sparkBaseX(index) - halfWidth, sparkBottom - sparkRise - spark.ry, 2 * halfWidth,
        sparkRise + 2 * spark.ry);
}

} // namespace FrameEffects
