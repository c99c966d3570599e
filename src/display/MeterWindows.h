#pragma once

#include <QObject>
#include <QPointer>
#include <array>

class Program;
class RelayOperation;
class SitePanel;
class frmMeter;

// The meter windows of one site, one slot per channel: opens a channel's window (creating it
// when asked), brings an existing one back into view, and empties the slot when it closes.
class MeterWindows : public QObject
{
    Q_OBJECT
public:
    static constexpr int Slots = 32;

    MeterWindows(Program &program, SitePanel &panel, RelayOperation &relayOps);

    // The channel's open window, or null.
    frmMeter *window(int c) const;
    // Shows channel cIndex's window, creating it when createIfAbsent; the rectangle (twips) places
    // a new window when rWidth is not 0, and rLeft / rTop bring back an existing one that sits
    // off the screen's left or top edge.
    void CreateMeterDLG(int cIndex, bool createIfAbsent, int rLeft = 0, int rTop = 0, int rWidth = 0,
                        int rHeight = 0);
    void DestroyDlgFRM(int cIndex);
    void DestroyAllDLGs();

private:
    // Meter windows of this panel on the screen now.
    int openWindows() const;
    // A window without a saved rectangle: as large as the panel's instruments, beside the panel.
    void placeBesidePanel(frmMeter &w, int cIndex, int cascade);
    void create(int cIndex);
    // A new window's line of the last minutes begins with what the history holds of them.
    void seedSparkline(frmMeter &w, int cIndex);

    Program &m_program;
    SitePanel &m_panel;
    RelayOperation &m_relayOps;
    std::array<QPointer<frmMeter>, Slots> m_windows{};
};
