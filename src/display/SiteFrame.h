#pragma once

#include <QWidget>
#include <array>

class Program;

// The page of one channel tab: white, a grey top line and the four rounded layout boxes.
class SiteFrame : public QWidget
{
    Q_OBJECT
public:
    SiteFrame(Program &program, QWidget *parent = nullptr);
    void setBoxes(const std::array<QRect, 4> &boxes);
    // False while the site's background is not to be painted.
    void setPaintEnabled(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Program &m_program;
    std::array<QRect, 4> m_boxes;
    bool m_paintEnabled = true;
};
