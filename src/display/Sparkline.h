#pragma once

#include "SparklineSeries.h"

#include <QWidget>

// The small line of a meter's last minutes under the dial of its meter window.
class Sparkline : public QWidget
{
    Q_OBJECT
public:
    explicit Sparkline(QWidget *parent = nullptr);

    void add(qint64 ms, double value);
    const SparklineSeries &series() const { return m_series; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SparklineSeries m_series;
};
