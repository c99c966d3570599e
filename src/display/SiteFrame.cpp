/*
 * Paints one channel tab's page: a white fill, a grey line along the top edge and the four rounded
 * boxes last passed to setBoxes. Painting is skipped while the program pauses drawing, while a
 * popup menu shows or while it is switched off here.
 */
#include "SiteFrame.h"

#include "Program.h"

#include <QPainter>

SiteFrame::SiteFrame(Program &program, QWidget *parent)
    : QWidget(parent), m_program(program)
{
    setAutoFillBackground(false);
}

void SiteFrame::setBoxes(const std::array<QRect, 4> &boxes)
{
    m_boxes = boxes;
    update();
}

void SiteFrame::setPaintEnabled(bool on)
{
    m_paintEnabled = on;
    update();
}

void SiteFrame::paintEvent(QPaintEvent *)
{
    if (m_program.DrawingPaused || !m_paintEnabled || m_program.PopupMenuShowing)
        return;
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(192, 192, 192));
    p.drawLine(0, 0, width(), 0);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(176, 192, 224));
    p.setBrush(QColor(208, 224, 255));
    for (const QRect &box : m_boxes)
        p.drawRoundedRect(box, 15, 15);
}
