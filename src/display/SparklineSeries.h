#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <deque>

// The last minutes of one meter's readings, for the small line under a meter window's dial.
class SparklineSeries
{
public:
    static constexpr qint64 DefaultSpanMs = 5 * 60 * 1000;
    // Enough for the span at the fastest polling; older samples go first.
    static constexpr size_t MaxSamples = 4096;

    struct Sample
    {
        qint64 ms = 0;
        double value = 0;
    };

    explicit SparklineSeries(qint64 spanMs = DefaultSpanMs) : m_spanMs(spanMs) {}

    // A reading taken at `ms`; one older than the last (the clock was set back) starts afresh.
    void add(qint64 ms, double value);
    const std::deque<Sample> &samples() const { return m_samples; }
    qint64 spanMs() const { return m_spanMs; }
    double minimum() const;
    double maximum() const;

    // The line in a box of `size`: the span ending at the last sample across the width, the
    // lowest and highest values at the bottom and top (a flat line in the middle).
    QList<QPointF> polyline(QSizeF size) const;

private:
    qint64 m_spanMs;
    std::deque<Sample> m_samples;
};
