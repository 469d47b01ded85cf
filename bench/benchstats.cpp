/*
 * Benchmark helpers: the median and worst of timings (0 when empty), and positive integer options.
 */
#include "bench/benchstats.h"

#include <algorithm>

namespace BenchStats {

double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const int middle = values.size() / 2;
    // Even sizes average the two middle values: {1,3,5,9} gives (3+5)/2 = 4.
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2.0;
}

double worst(const QVector<double> &values)
{
    return values.isEmpty() ? 0.0 : *std::max_element(values.cbegin(), values.cend());
}

int intOption(const QStringList &arguments, const QString &name, int fallback)
{
    const int at = arguments.indexOf(name);
    bool ok = false;
    const int value = at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt(&ok) : 0;
    // A missing, trailing, non-numeric or non-positive value gives the fallback.
    return ok && value > 0 ? value : fallback;
}

} // namespace BenchStats
