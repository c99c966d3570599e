#pragma once

#include <QChartView>

// The trend's chart with the mouse: drag a span to zoom into it, turn the wheel to zoom about the
// pointer, drag with the middle button (or with Shift held) to pan, right-click to zoom out.
// The arrow keys pan and + and - zoom as well.
class TrendChartView : public QChartView
{
    Q_OBJECT
public:
    explicit TrendChartView(QChart *chart, QWidget *parent = nullptr);

    // Zooms the time axis by `factor` (below 1 zooms in) about the point `x` of the plot area.
    void zoomAbout(double factor, double x);
    void pan(double pixels);

signals:
    // The user zoomed or panned.
    void viewChangedByUser();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_panning = false;
    QPointF m_lastPan;
};
