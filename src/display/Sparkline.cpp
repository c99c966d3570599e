/*
 * A widget around a SparklineSeries. add stores a reading, refreshes the tooltip with the span's
 * lowest and highest values and schedules a repaint. paintEvent draws the series as a line inside
 * a 2-pixel inset of a framed background.
 */
#include "Sparkline.h"

#include <QPainter>

Sparkline::Sparkline(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sparkline"));
}

void Sparkline::add(qint64 ms, double value)
{
    m_series.add(ms, value);
    // The series drops non-finite readings, so it can still be empty here. The span shows in whole
    // minutes: 300000 ms gives 5.
    if (!m_series.samples().empty()) {
        setToolTip(QStringLiteral("Last %1 minutes: lowest %2, highest %3")
                       .arg(m_series.spanMs() / 60000)
                       .arg(m_series.minimum(), 0, 'g', 6)
                       .arg(m_series.maximum(), 0, 'g', 6));
    }
    update();
}

void Sparkline::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(245, 248, 255));
    painter.setPen(QColor(150, 165, 200));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRectF inner = QRectF(rect()).adjusted(2, 2, -2, -2);
    // The points are relative to the inner box's origin, hence the translate below.
    const QList<QPointF> points = m_series.polyline(inner.size());
    if (points.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(inner.topLeft());
    painter.setPen(QPen(QColor(20, 60, 160), 1.5));
    // A lone sample makes a one-point line, which is drawn as a dot instead.
    if (points.size() == 1)
        painter.drawPoint(points.front());
    else
        painter.drawPolyline(points.constData(), int(points.size()));
}
