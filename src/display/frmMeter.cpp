/*
 * A tool window for one channel, holding a dial, a sparkline, a lamp and relay buttons placed by
 * MeterWindowLayout. Relay button presses and releases go to the RelayOperation with the window's
 * ChannelIndex. Closing emits closing, and the context menu's Trend item emits trendRequested,
 * both carrying the channel.
 */
#include "frmMeter.h"

#include "LEDs.h"
#include "MeterDial.h"
#include "MeterWindowLayout.h"
#include "RelayOperation.h"
#include "Relays.h"
#include "Sparkline.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>

frmMeter::frmMeter(Program &program, RelayOperation &relayOps, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_meter(new MeterDial(program, this)),
      m_sparkline(new Sparkline(this)),
      m_led(new LEDs(program, this)),
      m_relays(new Relays(program, this))
{
    setFont(QFont(QStringLiteral("Arial"), 9));
    setMinimumSize(MeterWindowLayout::MinimumInner);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(Background));
    setPalette(pal);
    setAutoFillBackground(true);
    // The lambdas hold relayOps by reference, so it must outlive this window. The connections end
    // when the window, their context, is destroyed.
    connect(m_relays, &Relays::MouseDown, this, [this, &relayOps](int button, int shift, int latchState) {
        relayOps.press(ChannelIndex, button, shift, latchState);
    });
    connect(m_relays, &Relays::MouseUp, this, [this, &relayOps](int button) { relayOps.release(ChannelIndex, button); });
}

void frmMeter::resizeEvent(QResizeEvent *)
{
    const QSize inner = contentsRect().size();
    // Layout runs only when the inner size really changed.
    if (inner.width() == m_lastWidth && inner.height() == m_lastHeight)
        return;
    m_lastWidth = inner.width();
    m_lastHeight = inner.height();
    const MeterWindowLayout l = MeterWindowLayout::compute(inner);
    m_meter->setGeometry(l.dial);
    m_sparkline->setGeometry(l.sparkline);
    m_led->setGeometry(l.led);
    m_relays->setGeometry(l.relays);
}

void frmMeter::closeEvent(QCloseEvent *event)
{
    // The close is accepted before the signal, so listeners hear of a window that is closing.
    event->accept();
    emit closing(ChannelIndex);
}

void frmMeter::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    // The action lives in the stack-held menu, which exec shows modally until a choice or
    // dismissal.
    connect(menu.addAction(QStringLiteral("Trend...")), &QAction::triggered, this,
            [this] { emit trendRequested(ChannelIndex); });
    menu.exec(event->globalPos());
}
