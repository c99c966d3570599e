/*
 * Keeps a cached image that subclasses redraw through draw() only when refresh() allows it, and
 * paints that image on every paint event. Layout waits for the first show or resize, so arrange()
 * runs before any draw. The flash timer repaints every 500 ms. A 200 ms single-shot timer holds a
 * fresh balloon against mouse moves on the surface and on watched children.
 */
#include "InstrumentSurface.h"

#include "DisplayState.h"
#include "LampPictures.h"
#include "Program.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

InstrumentSurface::InstrumentSurface(Program &program, QWidget *parent) : QWidget(parent), m_program(program)
{
    m_flash.setInterval(DisplayState::FlashMs);
    connect(&m_flash, &QTimer::timeout, this, &InstrumentSurface::flashTick);
    m_tmrTTCtrl.setInterval(200);
    m_tmrTTCtrl.setSingleShot(true);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void InstrumentSurface::setDrawEnable(bool on)
{
    m_drawEnable = on;
    if (on)
        refresh();
}

void InstrumentSurface::refresh()
{
    // Any of these leaves the cached image as it was, so the screen keeps the old picture until a
    // later refresh. m_laidOut ensures arrange() has run first.
    if (m_program.DrawingPaused || !m_drawEnable || !m_laidOut || width() == 0 || !isVisible())
        return;
    if (m_program.PopupMenuShowing)
        return;
    // The image is rebuilt only on a size change and starts white, so draw() works over a known
    // background.
    if (m_image.size() != size()) {
        m_image = QImage(size(), QImage::Format_RGB32);
        m_image.fill(Qt::white);
    }
    ++m_paints;
    draw(m_image);
    update();
}

void InstrumentSurface::setFlashing(bool on)
{
    if (on && !m_flash.isActive())
        m_flash.start();
    else if (!on)
        m_flash.stop();
}

void InstrumentSurface::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_image.isNull())
        p.fillRect(rect(), palette().window());
    else
        p.drawImage(0, 0, m_image);
}

void InstrumentSurface::resizeEvent(QResizeEvent *)
{
    // A resize while drawing is paused is dropped. A surface not yet laid out gets arranged at its
    // next unpaused show, and one already laid out at its next resize.
    if (m_program.DrawingPaused)
        return;
    m_laidOut = true;
    arrange();
    refresh();
}

void InstrumentSurface::showEvent(QShowEvent *)
{
    if (!m_laidOut && !m_program.DrawingPaused) {
        m_laidOut = true;
        arrange();
    }
    refresh();
}

void InstrumentSurface::watchForBalloon(QWidget *child)
{
    child->installEventFilter(this);
    child->setMouseTracking(true);
}

QLabel *InstrumentSurface::newIndicator(const QString &tip)
{
    // 8 px is the height DialLayout::compute takes as previousIndicatorSize for a new dial.
    constexpr int InitialSize = 8;
    auto *indicator = new QLabel(this);
    indicator->setScaledContents(true);
    indicator->setPixmap(QPixmap::fromImage(LampPictures::indicator(false)));
    indicator->setToolTip(tip);
    indicator->resize(InitialSize, InitialSize);
    return indicator;
}

void InstrumentSurface::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        showBalloon(event->globalPosition().toPoint());
    QWidget::mousePressEvent(event);
}

void InstrumentSurface::mouseMoveEvent(QMouseEvent *event)
{
    hideBalloon();
    QWidget::mouseMoveEvent(event);
}

void InstrumentSurface::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        emit RightClick();
    QWidget::mouseReleaseEvent(event);
}

void InstrumentSurface::mouseDoubleClickEvent(QMouseEvent *)
{
    emit DoubleClick();
}

bool InstrumentSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::LeftButton)
            showBalloon(e->globalPosition().toPoint());
    } else if (event->type() == QEvent::MouseMove) {
        hideBalloon();
    }
    return QWidget::eventFilter(watched, event);
}

void InstrumentSurface::showBalloon(const QPoint &globalPos)
{
    // A press within 200 ms of the last balloon is ignored, and so is any press when the
    // instrument has no title.
    if (m_tmrTTCtrl.isActive() || tooltipTitle().isEmpty())
        return;
    m_balloonTitle = tooltipTitle();
    m_balloonText = tooltipBody();
    m_balloonShown = true;
    // Title and text are escaped before the HTML is built, and newlines in the text become line
    // breaks.
    QToolTip::showText(globalPos, QStringLiteral("<b>%1</b><br>%2")
                                      .arg(m_balloonTitle.toHtmlEscaped(),
                                           m_balloonText.toHtmlEscaped().replace(QLatin1Char('\n'),
                                                                                 QStringLiteral("<br>"))),
                       this);
    // This starts the hold period during which hideBalloon() ignores mouse moves.
    m_tmrTTCtrl.start();
}

void InstrumentSurface::hideBalloon()
{
    // The balloon stays until the mouse moves once it has been up for a moment.
    if (m_tmrTTCtrl.isActive() || !m_balloonShown)
        return;
    m_balloonShown = false;
    QToolTip::hideText();
}
