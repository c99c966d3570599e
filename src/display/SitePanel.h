#pragma once

#include <QVarLengthArray>
#include <QWidget>
#include <array>
#include <vector>

class LEDs;
class MeterDial;
class MeterWindows;
class Program;
class QLabel;
class QPushButton;
class QTabBar;
class RelayOperation;
class Relays;
class Site;
class SiteFrame;
class frmMeter;
class HistoryStore;

// The panel that shows one site: channel tabs of eight with a dial, a relay pair and a status
// lamp per channel, the connection and access texts, and the unit's clock, temperature and
// silence indicators, all following the site's live state.
class SitePanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MaxExpansions = 3;
    // Configuration editor tabs the click shortcuts open.
    static constexpr int EditorSite = 0;
    static constexpr int EditorChannels = 1;
    static constexpr int SiteComm = 1;
    static constexpr int SiteTimeDate = 6;
    static constexpr int SiteOther = 8;
    static constexpr int ChannelsTelemetry = 0;
    static constexpr int ChannelsStatusAlarms = 2;
    static constexpr int ChannelsRelays = 3;

    SitePanel(Program &program, Site &site, QWidget *parent = nullptr);
    ~SitePanel() override;

    // Adds channel tabs until `count` expansion tabs exist; false while a removed tab asks for a restart.
    bool addExt(int count);
    // Removes the expansion tabs above `count`; a removed tab stays captioned "Removed" until a restart.
    void removeExt(int count);
    int CurExpanNum() const { return m_shownTabs - 1; }
    int tabCount() const;
    QString tabCaption(int t) const;
    void SelectChannelsTab(int t);
    int currentTab() const;

    void SetGUIControls(bool online, bool retain);
    // Copies the site's configuration into the panel and its open meter windows (255: the whole
    // site; any other channel: only the open meter windows, as after one was made).
    void UpdateKorvoGUI(int cIndex = 255);
    void UpdateToolTips(int c);
    void UpdateUserLabel(const QString &caption);

    Site &site() const { return m_site; }
    // Meter windows begin their line of the last minutes with what the history holds.
    void setHistoryStore(const HistoryStore *store) { m_historyStore = store; }
    const HistoryStore *historyStore() const { return m_historyStore; }

    // The channel's meter window: null until it is opened. CreateMeterDLG shows it (creating it
    // when createIfAbsent), placed by a rectangle in twips when rWidth is not 0.
    frmMeter *dlgMeterObj(int c) const;
    void CreateMeterDLG(int cIndex, bool createIfAbsent, int rLeft = 0, int rTop = 0, int rWidth = 0,
                        int rHeight = 0);
    void DestroyDlgFRM(int cIndex);
    void DestroyAllDLGs();

    MeterDial &MeterObj(int c) const;
    Relays &RelayObj(int c) const;
    LEDs &LEDObj(int c) const;
    RelayOperation &relayOperation() const { return *m_relayOps; }
    const QLabel &accessLabel(int t) const;
    const QLabel &connectLabel(int t) const;
    const QLabel &connectTypeLabel(int t) const;
    const QPushButton &connectButton(int t) const;
    const QPushButton &logNowButton(int t) const;
    const QLabel &unitTimeLabel() const { return *m_lblKorvoTime; }
    const QLabel &temperatureLabel() const { return *m_lblTemperature[1]; }
    const QLabel &silenceLabel() const { return *m_lblSilState; }
    QColor silenceColour() const { return m_silColour; }
    bool silenceShown() const;

signals:
    // Opens the configuration editor on a tab, sub-tab and channel.
    void editorRequested(int mainTab, int subTab, int channel);
    void meterWindowRequested(int channel);
    // The channel's trend, from its context menu or its meter window's.
    void trendRequested(int channel);
    void logNowClicked();
    // The caption of the site's tab in the sites window.
    void siteCaptionChanged(const QString &caption);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Tab;
    // One set of a channel's instruments: the panel's own or those of its meter window.
    struct Instruments
    {
        MeterDial *meter;
        Relays *relays;
        LEDs *led;
    };
    enum class Sets { PanelAndWindow, WindowOnly };
    // Every write of a channel's instruments goes to all the sets this returns, so an open
    // meter window always shows what the panel shows.
    QVarLengthArray<Instruments, 2> instrumentsOf(int c, Sets sets = Sets::PanelAndWindow) const;
    void buildTab(int t);
    void buildChannel(int c, QWidget *frame);
    void buildInfoStrip();
    void tabClicked(int t);
    void layOut();
    void placeInfoStrip();
    void showSilenceColour(const QColor &colour);
    void applyStatus();
    void applyChannels(int group);
    // The raised and active alarms of a group (255 = all) on its instruments and meter windows.
    void applyAlarms(int group);
    void showAlarms(const Instruments &in, int c);
    void setChannelLook(int c, const Instruments &in, bool online, bool retain);
    void fillChannel(int c, Sets sets);
    void fillMeterWindows();
    void applyRestrictions(int c);
    void requestEditor(int mainTab, int subTab, int channel);
    // The right-click menu of a channel's instruments: its editor page, its meter window, its trend.
    void showChannelMenu(int channel, int editorPage);
    void setLinkLook(QLabel *label, bool link);
    bool hasTemperature() const;
    int shownChannels() const { return m_shownTabs * 8; }
    void log(const QString &text);

    Program &m_program;
    Site &m_site;
    RelayOperation *m_relayOps;
    const HistoryStore *m_historyStore = nullptr;
    MeterWindows *m_meterWindows;
    QTabBar *m_tabs;
    std::vector<Tab> m_tabPages;
    int m_shownTabs = 0;
    QString m_accessCaption = QStringLiteral("Not Logged In");
    bool m_building = false;
    // A removed tab cannot come back in the same run.
    bool m_removedOnce = false;
    bool m_wasOnline = false;
    std::array<MeterDial *, 32> m_meters{};
    std::array<Relays *, 32> m_relays{};
    std::array<LEDs *, 32> m_leds{};
    QWidget *m_picInfo;
    std::array<QLabel *, 2> m_lblTemperature{};
    QWidget *m_fraSilState;
    QLabel *m_silState;
    QLabel *m_lblSilState;
    QLabel *m_lblKorvoTime;
    QColor m_silColour;
};
