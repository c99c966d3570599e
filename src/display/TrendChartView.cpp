/*
 * Adds zoom and pan input to a QChartView. The wheel and the + and - keys zoom through zoomAbout;
 * a middle or Shift-left drag and the arrow keys pan through pan. The base class's horizontal
 * rubber band zooms on a left drag and zooms out on a right click. m_panning and m_lastPan carry a
 * pan drag from press through move to release. Each zoom or pan made by the user emits
 * viewChangedByUser.
 */
#include "TrendChartView.h"

#include <QChart>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

TrendChartView::TrendChartView(QChart *chart, QWidget *parent) : QChartView(chart, parent)
{
    setObjectName(QStringLiteral("trendChart"));
    setRubberBand(QChartView::HorizontalRubberBand);
    setRenderHint(QPainter::Antialiasing);
    setFocusPolicy(Qt::StrongFocus);
}

void TrendChartView::zoomAbout(double factor, double x)
{
    const QRectF area = chart()->plotArea();
    if (area.width() <= 0 || factor <= 0)
        return;
    // Scale the shown width and move it so that the point under x stays where it is.
    const double width = area.width() * factor;
    // Example: a plot area with left 50 and width 400, with x = 250 and factor 0.8, gives a width
    // of 320 and a left of 90. The point stays at half the width, (250 - 50) / 400 = (250 - 90) /
    // 320, and zoomIn stretches that rectangle over the plot area.
    const double left = x - (x - area.left()) * factor;
    chart()->zoomIn(QRectF(left, area.top(), width, area.height()));
    emit viewChangedByUser();
}

void TrendChartView::pan(double pixels)
{
    chart()->scroll(pixels, 0);
    emit viewChangedByUser();
}

void TrendChartView::wheelEvent(QWheelEvent *event)
{
    // One wheel notch is 120 units, so a notch one way zooms by 0.8 and one the other way by 1.25.
    // A purely horizontal wheel turn gives 0 and is ignored, which leaves the event to the parent.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) {
        event->ignore();
        return;
    }
    zoomAbout(std::pow(0.8, notches), event->position().x());
    event->accept();
}

void TrendChartView::mousePressEvent(QMouseEvent *event)
{
    const bool panButton = event->button() == Qt::MiddleButton
                           || (event->button() == Qt::LeftButton && event->modifiers() & Qt::ShiftModifier);
    // A pan press skips the base class, so no rubber band starts.
    if (panButton) {
        m_panning = true;
        m_lastPan = event->position();
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void TrendChartView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_panning) {
        const double dx = event->position().x() - m_lastPan.x();
        // Keeping the last position makes each move pan by only its own step.
        m_lastPan = event->position();
        pan(-dx);
        event->accept();
        return;
    }
    QChartView::mouseMoveEvent(event);
}

void TrendChartView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_panning) {
        m_panning = false;
        event->accept();
        return;
    }
    // The button is read before the base class finishes a rubber-band zoom (left) or zooms out
    // (right), and the signal goes after that, once the view has changed.
    const bool zoomedByBand = event->button() == Qt::LeftButton || event->button() == Qt::RightButton;
    QChartView::mouseReleaseEvent(event);
    if (zoomedByBand)
        emit viewChangedByUser();
}

void TrendChartView::keyPressEvent(QKeyEvent *event)
{
    const double centre = chart()->plotArea().center().x();
    switch (event->key()) {
    // The arrows pan by a tenth of the plot width. + and - zoom about the centre by 0.8 and 1.25,
    // which cancel each other. Other keys go to the base class without being accepted here.
    case Qt::Key_Left: pan(-chart()->plotArea().width() / 10); break;
    case Qt::Key_Right: pan(chart()->plotArea().width() / 10); break;
    case Qt::Key_Plus: zoomAbout(0.8, centre); break;
    case Qt::Key_Minus: zoomAbout(1.25, centre); break;
    default: QChartView::keyPressEvent(event); return;
    }
    event->accept();
}
