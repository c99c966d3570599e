#pragma once

#include "SitePage.h"

#include <QTabWidget>
#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class LogDeliveryPanel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class RuleBox;

// The site page of the configuration dialog (its inner tab control): the unit-wide settings,
// the connection, the timers, the logs, e-mail, the unit's clock and the advanced commands.
// It shows and returns a SitePageValues; the dialog decides where they go.
class SitePageWidget : public QTabWidget
{
    Q_OBJECT
public:
    // The pages in the order they are added, so that a page's value is its tab's index.
    enum Page { General = 0, Comm = 1, Timers = 2, Telco = 3, Logs = 4, Email = 5, TimeDate = 6, Advanced = 7, Other = 8 };

    explicit SitePageWidget(QWidget *parent = nullptr);

    void setValues(const SitePageValues &values);
    SitePageValues values() const;
    // The connection settings of the type now selected, as stored.
    void setConnectionValues(const SitePageValues &values);
    int connectionType() const;
    void setPorts(const QStringList &ports);
    void focusPort();
    // Enables the controls that follow another control's state as that control says.
    void followDependencies();

    // The unit's clock: "Not Connected" and the clock controls disabled, or the unit's time.
    void showUnitClock(bool connected, const QString &unitDateTime);
    // The date and time the boxes hold, as "MM-DD-YYYY" and "HH:NN:SS"-parts.
    QString dateText() const;
    std::array<int, 3> timeParts() const;
    void setDateTime(const QDateTime &when);
    bool autoSyncChecked() const;
    void clearAutoSync();
    void setUploadTimeEnabled(bool enabled);
    void setLogFile(int index, const QString &path);
    QString logFile(int index) const;
    // A built-in template set was chosen: its four templates and the log file it goes with.
    void setLogTemplates(const std::array<QString, 4> &templates, const QString &softwareLogFile);
    // What the site's last print delivery came to, beside the delivery options.
    void showPrintResult(const QString &result);

signals:
    void connectionTypeChosen(int type);
    void refreshPorts();
    void setBaudRate(const QString &baud);
    void sendTestEmail();
    void accessWebserver();
    void rebootWebServer();
    void displayCurrentIp();
    void downloadLog(int index);
    void clearErrorLog();
    void browseLog(int index);
    void openLog(int index);
    // "VQ Default", "CSV" or "HTML" (0 to 2).
    void logTemplateSetChosen(int set);
    void accessCodes();
    void editMasterPhones();
    void editMasterEmails();
    void advancedCommand(int index);
    void uploadTime();
    void syncNow();

private:
    QWidget *buildGeneral();
    QWidget *buildComm();
    QWidget *buildTimers(int first, int last, const QString &frame);
    QWidget *buildTelco();
    QWidget *buildLogs();
    QWidget *buildEmail();
    QWidget *buildTimeDate();
    QWidget *buildAdvanced();
    QWidget *buildOther();
    void showConnectionType(int type);
    void fillChannelLists(int expansionCount);

    // General
    QLineEdit *txtSiteLabel;
    QCheckBox *chkCellPhoneEnab, *chkExpanPres, *chkGlobalAlarmEnab, *chkAlarmDialoutEnab, *chkAudioCTRL,
        *chkInvertDTMFRelays;
    // Comm
    std::array<QRadioButton *, 4> optSiteComm;
    QButtonGroup *m_commGroup;
    QGroupBox *fraSerial, *fraHost;
    QComboBox *cmbPort, *cmbBaud;
    QLabel *lblBaud, *lblHost, *lblPort;
    QPushButton *cmdBaudSet, *cmdRefresh;
    QLineEdit *txtHost, *txtHostPort;
    RuleBox *txtUpdateInterval;
    QCheckBox *chkAC, *chkForceRecon;
    // Timers and telco
    std::array<RuleBox *, SitePageValues::TimerCount> m_timers;
    RuleBox *txtRingLimitRem, *txtRingLimitLoc, *txtBadPWAllowed, *txtCurrentDetectDelay;
    QCheckBox *chkRemoteExit;
    QLineEdit *txtExitPW;
    // Logs
    std::array<QLineEdit *, 3> txtLogFile;
    RuleBox *txtLogInt, *txtLogDays, *txtSizeLimit;
    std::array<QLineEdit *, 4> txtLogFormat;
    QCheckBox *chkSWAppendMarkers;
    QGroupBox *fraAlarmDisplay;
    LogDeliveryPanel *fraLogOptions;
    std::array<QLineEdit *, 6> txtLogAlarmSymbol;
    // E-mail
    QCheckBox *chkEmailOutlook, *chkSMTPReqAuth, *chkSMTPAuthWithoutTls, *chkEmailOnDiscon, *chkRetainDataOnDiscon;
    QLineEdit *txtSMTPServ, *txtSMTPSenderName, *txtSMTPSenderEmail, *txtSMTPUN, *txtSMTPPW, *txtEmailOnDiscon;
    QLineEdit *txtSMTPTokenFile, *txtSMTPTokenCommand;
    RuleBox *txtSMTPPort;
    QComboBox *cmbSMTPTls;
    QLabel *lblSMTPUN, *lblSMTPPW, *lblSMTPTokenFile, *lblSMTPTokenCommand;
    QPlainTextEdit *txtEmailMoreOpt;
    // Time/Date
    QLabel *lblUnitTime;
    QLineEdit *txtDate;
    std::array<QLineEdit *, 3> txtTime;
    QCheckBox *chkSyncClock;
    std::array<QPushButton *, 2> cmdDateTimeSync;
    QList<QWidget *> m_clockControls;
    // Advanced
    QCheckBox *chkWSStatEnab;
    std::array<RuleBox *, 4> txtWSIP;
    QList<QLabel *> m_dots;
    // Other
    QCheckBox *chkPTT, *chkTemperatureON, *chkTemperatureMapData, *chkSilOn, *chkSilMapData, *chkStatClockSync;
    QComboBox *cmbPTTChan, *cmbTemperatureMapChan, *cmbTemperatureUnit, *cmbTempScaleOpt, *cmbSilMapChan,
        *cmbStatClockSync, *cmbX10;
    std::array<QRadioButton *, 2> optPTTRelay;
    QLabel *lblPTTChan, *lblStatClockSync;
    QLineEdit *txtTemperatureScalar, *txtSilThrLevel;
    QLineEdit *txtX10HouseCode;
};
