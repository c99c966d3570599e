/*
 * Keeps a time-ordered window of readings, bounded by the span and by MaxSamples, and scales it
 * into a box for drawing. add keeps the times ascending, which the pruning from the front relies
 * on. minimum and maximum scan the whole window and give 0 when it is empty; polyline uses both to
 * place values.
 */
#include "SparklineSeries.h"

#include <algorithm>
#include <cmath>

void SparklineSeries::add(qint64 ms, double value)
{
    if (!std::isfinite(value))
        return;
    // A time older than the last would break the ascending order, so the window starts over from
    // this sample.
    if (!m_samples.empty() && ms < m_samples.back().ms)
        m_samples.clear();
    m_samples.push_back({ms, value});
    // Pops from the front while there are too many samples or the oldest lies beyond the span. For
    // example, with a span of 300000, a sample at 400000 drops everything before 100000.
    while (m_samples.size() > MaxSamples || m_samples.front().ms < ms - m_spanMs)
        m_samples.pop_front();
}

double SparklineSeries::minimum() const
{
    double lowest = m_samples.empty() ? 0 : m_samples.front().value;
    for (const Sample &s : m_samples)
        lowest = std::min(lowest, s.value);
    return lowest;
}

double SparklineSeries::maximum() const
{
    double highest = m_samples.empty() ? 0 : m_samples.front().value;
    for (const Sample &s : m_samples)
        highest = std::max(highest, s.value);
    return highest;
}

QList<QPointF> SparklineSeries::polyline(QSizeF size) const
{
    QList<QPointF> points;
    if (m_samples.empty() || size.isEmpty())
        return points;
    const double low = minimum();
    const double range = maximum() - low;
    const qint64 end = m_samples.back().ms;
    const double w = size.width() - 1;
    const double h = size.height() - 1;
    points.reserve(qsizetype(m_samples.size()));
    for (const Sample &s : m_samples) {
        // The last sample sits at the right edge and one a whole span older at x = 0. For example,
        // with w = 99, a sample 150000 ms before the end of a 300000 ms span lands at 49.5.
        const double x = w - double(end - s.ms) / double(m_spanMs) * w;
        // Screen y grows downward, so the highest value maps to 0 and the lowest to h. When all
        // values are equal, the line lies at h / 2.
        const double y = range > 0 ? h - (s.value - low) / range * h : h / 2;
        points.append(QPointF(x, y));
    }
    return points;
}
