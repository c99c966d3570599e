#pragma once

#include <QWidget>

class LEDs;
class MeterDial;
class Program;
class RelayOperation;
class Relays;
class Sparkline;

// One channel of one site in a window of its own: its dial, status lamp and relay pair at any
// size, so a user can keep a few channels in view while working elsewhere. The site's panel
// fills the instruments exactly as its own; the relay buttons operate the unit as the panel's do.
class frmMeter : public QWidget
{
    Q_OBJECT
public:
    static constexpr QRgb Background = 0xFFD0E0FF; // (208, 224, 255)

    frmMeter(Program &program, RelayOperation &relayOps, QWidget *parent = nullptr);

    int ChannelIndex = 0;
    int ParentSiteIndex = 0;
    QString ParentSiteName;

    MeterDial &MeterObj() const { return *m_meter; }
    LEDs &LEDObj() const { return *m_led; }
    Relays &RelayObj() const { return *m_relays; }
    // The line of the meter's last minutes under the dial.
    Sparkline &SparklineObj() const { return *m_sparkline; }

signals:
    // The window is closing; its site empties the channel's slot.
    void closing(int channel);
    // The user asked for the channel's trend (the window's context menu).
    void trendRequested(int channel);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    MeterDial *m_meter;
    Sparkline *m_sparkline;
    LEDs *m_led;
    Relays *m_relays;
    int m_lastWidth = -1;
    int m_lastHeight = -1;
};
