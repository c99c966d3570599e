#pragma once

#include "ChannelPage.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPoint;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class RuleBox;

// The channel page of the configuration dialog: the channel list and, in its inner tab control,
// the six pages of the selected channel's settings with the dial-out and e-mail lists and their
// menus. It shows and returns a ChannelPageValues; the dialog decides when a channel is stored.
class ChannelPageWidget : public QWidget
{
    Q_OBJECT
public:
    enum Page { Telemetry = 0, MeterAlarms = 1, StatusAlarms = 2, RelaysPage = 3, DialOut = 4, Emails = 5 };

    explicit ChannelPageWidget(QWidget *parent = nullptr);

    // The site whose lists the menus offer and whose relays caption the auto-fix options; it
    // must outlive the page's use of it.
    void setSite(const SiteData *site, int hardwareId);
    // Fills the channel list and the auto-fix relay lists; selects nothing.
    void setChannelEntries(const QStringList &entries);
    int selectedChannel() const;
    // Selects a channel without announcing it.
    void showChannel(int c);
    QString channelEntry(int c) const;

    void setValues(const ChannelPageValues &values, int c);
    ChannelPageValues values() const;
    int relayProtect() const;
    void setRelayProtect(int key);
    QTabWidget *controlTab() const { return m_controlTab; }
    // Enables the controls that follow another control's state as that control says.
    void followEnabling();

signals:
    void channelChosen(int c);
    void calibrate();
    void editMasterPhones();
    void editMasterEmails();
    // A "..." button of an alarm sound: the box that receives the chosen file.
    void browseSound(QLineEdit *box);

private:
    struct AutoFixControls
    {
        QCheckBox *enable;
        QComboBox *channel;
        std::array<QRadioButton *, 2> option;
        RuleBox *closure;
        QList<QWidget *> dependents;
        void show(const AutoFixValues &values) const;
        AutoFixValues values() const;
        void followEnable() const;
    };

    QWidget *buildTelemetry();
    QWidget *buildMeterAlarms();
    QWidget *buildStatusAlarms();
    QWidget *buildRelays();
    QWidget *buildDialOut();
    QWidget *buildEmails();
    QGroupBox *buildAutoFix(const QString &prefix, const QString &caption, AutoFixControls &controls);
    QGroupBox *buildAudio(const QString &box, const QString &file, std::array<QCheckBox *, 2> &checks,
                          std::array<QLineEdit *, 2> &files);
    void showWarning(int selection);
    void keepWarning();
    void captionFixOptions();
    void fillDialOutRows();
    void fillEmailRows();
    void dialOutMenu(const QPoint &pos);
    void emailMenu(const QPoint &pos);
    void emailCellClicked(QTreeWidgetItem *item, int column);
    void closeEventList();

    const SiteData *m_site = nullptr;
    int m_hardwareId = 0;
    int m_channel = -1;
    bool m_filling = false;
    ChannelPageValues m_values; // the warning alarms and the two lists while they are edited
    int m_warning = ChannelPageValues::LowWarning;

    QComboBox *cmbChannels;
    QLabel *lblChannelProperties;
    QCheckBox *chkChanEnab, *chkChanLog;
    QTabWidget *m_controlTab;
    // Telemetry
    QLineEdit *txtMeterLabel, *txtMeterUnitLabel, *txtMeterMaxScale, *txtMeterMinScale, *txtMeterFormat;
    std::array<QLineEdit *, 3> txtLEDs;
    std::array<QRadioButton *, 2> optStatusPol;
    std::array<QRadioButton *, 3> optDisplayAlarms;
    QCheckBox *chkAlarmFlashNC, *chkAlarmFlashC;
    // Meter alarms
    QCheckBox *chkHighAC, *chkLowAC, *chkSelectedNCA;
    QLineEdit *txtHighACrit, *txtLowACrit, *txtNCAlarmVal;
    QLabel *lblNCAlarmVal;
    QComboBox *cmbAlarmNCList;
    AutoFixControls m_meterFix;
    std::array<QCheckBox *, 2> chkMtrAudioEnab;
    std::array<QLineEdit *, 2> txtMtrAudio;
    // Status alarms
    QCheckBox *chkStatusAlarm;
    QGroupBox *fraAlarmProperties;
    std::array<QRadioButton *, 2> optAlarmType;
    QComboBox *cmbAlarmLvl, *cmbLEDONCol, *cmbLEDOFFCol;
    AutoFixControls m_statusFix;
    std::array<QCheckBox *, 2> chkStatAudioEnab;
    std::array<QLineEdit *, 2> txtStatAudio;
    // Relays
    QLineEdit *txtRelayLabel, *txtRaiseRelay, *txtLowerRelay;
    QCheckBox *chkRelayRestrictLower, *chkRelayRestrictRaise, *chkRelaysTied;
    QComboBox *cmbRelayProtect;
    QGroupBox *fraRaiseRelay, *fraLowerRelay;
    std::array<QRadioButton *, 2> optRaiseRelay, optLowerRelay;
    QLineEdit *txtLatchedRaiseONLabel, *txtLatchedRaiseOFFLabel, *txtLatchedLowerONLabel, *txtLatchedLowerOFFLabel;
    QList<QWidget *> m_raiseLatchedLabels, m_lowerLatchedLabels;
    // Lists
    QTreeWidget *lstChanPHNums, *lstChanEmails;
    RuleBox *txtStartEmailinglst;
    QComboBox *cmbEmailEvent;
    QTreeWidgetItem *m_eventItem = nullptr;
};
