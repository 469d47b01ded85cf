#pragma once

#include <QStringList>
#include <QVector>

// Small helpers shared by the benchmark programs.
namespace BenchStats {

double median(QVector<double> values);
double worst(const QVector<double> &values);
// The integer that follows `name` among the arguments, or `fallback`.
int intOption(const QStringList &arguments, const QString &name, int fallback);

} // namespace BenchStats
