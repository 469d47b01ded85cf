#include "launcher/frameeffects.h"

#include <cmath>

namespace FrameEffects {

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
    const double x = std::sin(i + t) * 9.0 + sparkBaseX(index);
    const int whole = static_cast<int>(std::floor(phase));
    const double y = 275.0 - (phase - whole) * 185.0;
    const int a = static_cast<int>((std::sin(1.7 * t + i) * 0.5 + 0.5) * -90.0);
    const int m = index % 3;
    return { QPointF(x, y), 45 - a, m * 0.5 + 1.0, m + 1.8 };
}

} // namespace FrameEffects
