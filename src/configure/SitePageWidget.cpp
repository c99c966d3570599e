/*
 * Builds the site configuration tabs and moves SitePageValues into and out of their controls. The
 * constructor creates the nine tabs in display order and then calls followDependencies, which
 * enables, disables or hides controls by the state of the check boxes that govern them; each such
 * check box calls it again when toggled. setValues fills the channel lists before setting any
 * index, then ends with followDependencies; values() reads the controls back, turning no list
 * selection into 0 except for the temperature channel, which keeps -1. Buttons needing a
 * connection, a file or another dialog only emit signals, and the owner reports back through
 * setters such as setPorts, showUnitClock, setLogFile and setLogTemplates.
 */
#include "SitePageWidget.h"


#include "ConfigLists.h"
#include "ConfigWidgets.h"
#include "LogDeliveryPanel.h"
#include "RuleBox.h"
#include "Site.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace ConfigWidgets;

namespace {

// Tooltip for every timer-style box, matching the 32767 cap SitePage applies with wholeOf.
const QString Range = QStringLiteral("(0 - 32767)");

// Used for the unit timers and also for the log interval, log days, log size and SMTP port boxes,
// all applying InputRules::timer when left.
RuleBox *timerBox(const QString &name)
{
    auto *box = new RuleBox(name, InputRules::timer);
    box->setToolTip(Range);
    box->setMaximumWidth(90);
    return box;
}

// Applies the byte rule on leaving; used for ring limits, bad-password count, line detect delay
// and the four web-server octets.
RuleBox *byteBox(const QString &name)
{
    auto *box = new RuleBox(name, InputRules::byteValue);
    box->setMaximumWidth(90);
    return box;
}

// An octet box that hands "." on to the next box instead of taking it.
class OctetFilter : public QObject
{
public:
    // next is null for the last octet box, where a typed "." is swallowed with nowhere to go.
    OctetFilter(QLineEdit *next, QObject *parent) : QObject(parent), m_next(next) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A "." key press is consumed, so the dot never enters the octet; with a next box, focus
        // moves there and its text is selected so the next digits replace it. Typing "10.0" in the
        // first box leaves "10" there and "0" in the second.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->text() == QLatin1String(".")) {
            if (m_next) {
                m_next->setFocus();
                m_next->selectAll();
            }
            return true;
        }
        // Every other event goes on as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit *m_next;
};

// A date box that opens a calendar on a double click.
class DateFilter : public QObject
{
public:
    // Parented to the box, so the filter is destroyed with it; picked runs after a day has been
    // chosen.
    DateFilter(QLineEdit *box, std::function<void()> picked) : QObject(box), m_box(box), m_picked(std::move(picked)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only an enabled box opens the calendar, so while the clock controls are disabled nothing
        // opens; the event still passes on.
        if (event->type() == QEvent::MouseButtonDblClick && m_box->isEnabled())
            showCalendar();
        return QObject::eventFilter(watched, event);
    }

private:
    void showCalendar()
    {
        // A separate popup window that deletes itself when closed, so each double click makes a
        // new one without piling them up.
        auto *calendar = new QCalendarWidget;
        calendar->setAttribute(Qt::WA_DeleteOnClose);
        calendar->setWindowFlags(Qt::Popup);
        // Preselects the box's date only when it parses as MM-dd-yyyy; otherwise the calendar
        // opens at its default day.
        const QDate date = QDate::fromString(m_box->text(), QStringLiteral("MM-dd-yyyy"));
        if (date.isValid())
            calendar->setSelectedDate(date);
        // The box is the connection context, so the connection ends if the box is destroyed; the
        // chosen day is written in the same MM-dd-yyyy form that is read above.
        QObject::connect(calendar, &QCalendarWidget::clicked, m_box, [this, calendar](const QDate &day) {
            m_box->setText(day.toString(QStringLiteral("MM-dd-yyyy")));
            calendar->close();
            m_picked();
        });
        // Placed just below the box, converted to screen coordinates because the popup is a
        // top-level window.
        calendar->move(m_box->mapToGlobal(QPoint(0, m_box->height())));
        calendar->show();
    }

    QLineEdit *m_box;
    std::function<void()> m_picked;
};

} // namespace

SitePageWidget::SitePageWidget(QWidget *parent) : QTabWidget(parent)
{
    // The object name the tab widget is looked up by.
    setObjectName(QStringLiteral("CommTab"));
    addTab(buildGeneral(), QStringLiteral("General"));
    addTab(buildComm(), QStringLiteral("Comm"));
    addTab(buildTimers(0, 8, QStringLiteral("Timers")), QStringLiteral("Timers"));
    addTab(buildTelco(), QStringLiteral("Telco"));
    addTab(buildLogs(), QStringLiteral("Logs"));
    addTab(buildEmail(), QStringLiteral("Email"));
    addTab(buildTimeDate(), QStringLiteral("Time/Date"));
    addTab(buildAdvanced(), QStringLiteral("Advanced"));
    addTab(buildOther(), QStringLiteral("Other"));
    // Runs after every tab is built, since it touches controls on the Other, Advanced and Email
    // tabs and would dereference missing ones earlier.
    followDependencies();
}

QWidget *SitePageWidget::buildGeneral()
{
    txtSiteLabel = textBox(QStringLiteral("txtSiteLabel"), 16);
    chkCellPhoneEnab = check(QStringLiteral("chkCellPhoneEnab"), QStringLiteral("Cell Phone"));
    chkExpanPres = check(QStringLiteral("chkExpanPres"), SitePage::expansionCaption(0));
    // Shown only: its check and caption come from the expansion count in setValues, and values()
    // never reads it back.
    chkExpanPres->setEnabled(false);
    chkGlobalAlarmEnab = check(QStringLiteral("chkGlobalAlarmEnab"), QStringLiteral("Global Alarms"));
    chkAlarmDialoutEnab = check(QStringLiteral("chkAlarmDialoutEnab"), QStringLiteral("Alarm Dial Out"));
    chkAudioCTRL = check(QStringLiteral("chkAudioCTRL"), QStringLiteral("Audio Control"));
    chkInvertDTMFRelays = check(QStringLiteral("chkInvertDTMFRelays"), QStringLiteral("Invert DTMF Relays"));

    auto *name = new QFormLayout;
    name->addRow(QStringLiteral("Site Name:"), txtSiteLabel);
    auto *unit = new QGridLayout;
    unit->addWidget(chkGlobalAlarmEnab, 0, 0);
    unit->addWidget(chkAlarmDialoutEnab, 0, 1);
    unit->addWidget(chkAudioCTRL, 1, 0);
    unit->addWidget(chkInvertDTMFRelays, 1, 1);
    unit->addWidget(chkCellPhoneEnab, 2, 0);
    unit->addWidget(chkExpanPres, 2, 1);
    auto *codes = button(QStringLiteral("cmdAccessCodes"), QStringLiteral("Access Codes..."));
    connect(codes, &QPushButton::clicked, this, &SitePageWidget::accessCodes);
    auto *codesRow = new QHBoxLayout;
    codesRow->addWidget(codes);
    codesRow->addStretch();

    auto *v = new QVBoxLayout;
    v->addLayout(name);
    v->addWidget(frame(QStringLiteral("Unit"), unit));
    v->addLayout(codesRow);
    v->addStretch();
    return page(v);
}

QWidget *SitePageWidget::buildComm()
{
    // In the order of the connection types, which are the buttons' ids.
    static const std::array<const char *, 4> types = {"Serial", "Modem", "Ethernet", "WebServer"};
    // Button ids 0 to 3 are the connection types in the order of the names above, so the clicked
    // id is the type itself.
    m_commGroup = new QButtonGroup(this);
    auto *typeRow = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        optSiteComm[size_t(i)] = new QRadioButton(QString::fromLatin1(types[size_t(i)]));
        optSiteComm[size_t(i)]->setObjectName(QStringLiteral("optSiteComm%1").arg(i));
        m_commGroup->addButton(optSiteComm[size_t(i)], i);
        typeRow->addWidget(optSiteComm[size_t(i)]);
    }
    // A click shows the type's frames at once and tells the owner, which can then load the stored
    // settings of that type.
    connect(m_commGroup, &QButtonGroup::idClicked, this, [this](int type) {
        showConnectionType(type);
        emit connectionTypeChosen(type);
    });
    auto *typeFrame = frame(QStringLiteral("Connection Type"), typeRow);
    typeFrame->setObjectName(QStringLiteral("fraConnType"));

    cmbPort = list(QStringLiteral("cmbPort"));
    cmbPort->setStyleSheet(QStringLiteral("QComboBox { background-color: #c8f0c8; }"));
    cmdRefresh = button(QStringLiteral("cmdRefresh"), QStringLiteral("Refresh"));
    // Refresh only emits refreshPorts; the new list comes back through setPorts.
    cmdRefresh->setToolTip(QStringLiteral("Look for serial ports again (an adapter just plugged in)"));
    connect(cmdRefresh, &QPushButton::clicked, this, &SitePageWidget::refreshPorts);
    cmbBaud = list(QStringLiteral("cmbBaud"), ConfigLists::baudRates());
    cmdBaudSet = button(QStringLiteral("cmdBaudSet"), QStringLiteral("Set"));
    // Sends the baud rate currently shown, not a stored one.
    connect(cmdBaudSet, &QPushButton::clicked, this, [this] { emit setBaudRate(cmbBaud->currentText()); });
    lblBaud = new QLabel(QStringLiteral("Baud rate:"));
    auto *serial = new QGridLayout;
    serial->addWidget(new QLabel(QStringLiteral("Port:")), 0, 0);
    serial->addWidget(cmbPort, 0, 1);
    serial->addWidget(cmdRefresh, 0, 2);
    serial->addWidget(lblBaud, 1, 0);
    serial->addWidget(cmbBaud, 1, 1);
    serial->addWidget(cmdBaudSet, 1, 2);
    fraSerial = frame(QStringLiteral("Serial Port:"), serial);

    // These two boxes also hold the phone number and modem settings when the modem type is shown;
    // showConnectionType relabels them and values() sends their text to the matching fields.
    txtHost = textBox(QStringLiteral("txtHost"));
    txtHostPort = textBox(QStringLiteral("txtHostPort"));
    lblHost = new QLabel(QStringLiteral("Host:"));
    lblPort = new QLabel(QStringLiteral("Port:"));
    auto *host = new QGridLayout;
    host->addWidget(lblHost, 0, 0);
    host->addWidget(txtHost, 0, 1);
    host->addWidget(lblPort, 1, 0);
    host->addWidget(txtHostPort, 1, 1);
    fraHost = frame(QStringLiteral("TCP/IP Settings:"), host);

    // The update interval rule is applied when the box is left; storeConnection applies it again
    // before storing.
    txtUpdateInterval = new RuleBox(QStringLiteral("txtUpdateInterval"), InputRules::updateInterval);
    txtUpdateInterval->setToolTip(QStringLiteral("Data read interval in milliseconds (100-32767)"));
    txtUpdateInterval->setMaximumWidth(90);
    chkAC = check(QStringLiteral("chkAC"), QStringLiteral("Auto-connect when the workspace loads"));
    chkForceRecon = check(QStringLiteral("chkForceRecon"), QStringLiteral("Force reconnect"));
    auto *general = new QFormLayout;
    general->addRow(QStringLiteral("Update interval (ms):"), txtUpdateInterval);
    general->addRow(chkAC);
    general->addRow(chkForceRecon);

    auto *v = new QVBoxLayout;
    v->addWidget(typeFrame);
    auto *row = new QHBoxLayout;
    row->addWidget(fraSerial);
    row->addWidget(fraHost);
    v->addLayout(row);
    v->addLayout(general);
    v->addStretch();
    return page(v);
}

QWidget *SitePageWidget::buildTimers(int first, int last, const QString &caption)
{
    auto *form = new QFormLayout;
    // first to last inclusive; a timer's box sits at its timerFields position in m_timers, so
    // setValues and values() line up with SitePageValues::timers.
    for (int t = first; t <= last; ++t) {
        const auto &field = SitePage::timerFields()[size_t(t)];
        m_timers[size_t(t)] = timerBox(QString::fromLatin1(field.control));
        form->addRow(QString::fromLatin1(field.caption), m_timers[size_t(t)]);
    }
    auto *v = new QVBoxLayout;
    v->addWidget(frame(caption, form));
    v->addStretch();
    return page(v);
}

QWidget *SitePageWidget::buildTelco()
{
    auto *delays = new QFormLayout;
    // Positions 9 to 11 go here; with buildTimers(0, 8, …) all 12 slots of m_timers get a box,
    // which setValues and values() rely on.
    for (int t = 9; t < SitePageValues::TimerCount; ++t) {
        const auto &field = SitePage::timerFields()[size_t(t)];
        m_timers[size_t(t)] = timerBox(QString::fromLatin1(field.control));
        delays->addRow(QString::fromLatin1(field.caption), m_timers[size_t(t)]);
    }
    txtRingLimitRem = byteBox(QStringLiteral("txtRingLimitRem"));
    txtRingLimitLoc = byteBox(QStringLiteral("txtRingLimitLoc"));
    txtBadPWAllowed = byteBox(QStringLiteral("txtBadPWAllowed"));
    txtCurrentDetectDelay = byteBox(QStringLiteral("txtCurrentDetectDelay"));
    chkRemoteExit = check(QStringLiteral("chkRemoteExit"), QStringLiteral("Exit Enable"));
    txtExitPW = textBox(QStringLiteral("txtExitPW"), 4);
    // Digits only, four places, matching the four code positions SitePage::store keeps.
    txtExitPW->setInputMask(QStringLiteral("9999"));
    txtExitPW->setMaximumWidth(90);
    auto *settings = new QFormLayout;
    settings->addRow(QStringLiteral("Rings (remote mode):"), txtRingLimitRem);
    settings->addRow(QStringLiteral("Rings (local mode):"), txtRingLimitLoc);
    settings->addRow(QStringLiteral("Max Bad PWs Count:"), txtBadPWAllowed);
    settings->addRow(QStringLiteral("Line Detect Delay (x10ms):"), txtCurrentDetectDelay);
    settings->addRow(chkRemoteExit);
    settings->addRow(QStringLiteral("Exit Code:"), txtExitPW);
    auto *v = new QVBoxLayout;
    v->addWidget(frame(QStringLiteral("Telco Delays"), delays));
    v->addWidget(frame(QStringLiteral("Telco Settings"), settings));
    v->addStretch();
    return page(v);
}

QWidget *SitePageWidget::buildLogs()
{
    static const std::array<const char *, 3> fileCaptions = {"Data Log file:", "Error Log file:", "Log file:"};
    std::array<QHBoxLayout *, 3> fileRows;
    // Rows 0, 1 and 2 are the data log, error log and software log, the same order as
    // SitePageValues::logFiles; the buttons' signals carry that index.
    for (int i = 0; i < 3; ++i) {
        txtLogFile[size_t(i)] = textBox(QStringLiteral("txtLogFile%1").arg(i));
        auto *browse = button(QStringLiteral("cmdBrowse%1").arg(i), QStringLiteral("Browse"));
        auto *open = button(QStringLiteral("cmdOpenLog%1").arg(i), QStringLiteral("Open Log"));
        connect(browse, &QPushButton::clicked, this, [this, i] { emit browseLog(i); });
        connect(open, &QPushButton::clicked, this, [this, i] { emit openLog(i); });
        fileRows[size_t(i)] = new QHBoxLayout;
        fileRows[size_t(i)]->addWidget(txtLogFile[size_t(i)], 1);
        fileRows[size_t(i)]->addWidget(browse);
        fileRows[size_t(i)]->addWidget(open);
    }
    auto *hardware = new QFormLayout;
    hardware->addRow(QString::fromLatin1(fileCaptions[0]), fileRows[0]);
    hardware->addRow(QString::fromLatin1(fileCaptions[1]), fileRows[1]);
    auto *hwButtons = new QHBoxLayout;
    auto *dataLog = button(QStringLiteral("cmdDownloadLog0"), QStringLiteral("Download Log"));
    auto *errorLog = button(QStringLiteral("cmdDownloadLog1"), QStringLiteral("Download Error Log"));
    auto *clearLog = button(QStringLiteral("cmdClearErrorLog"), QStringLiteral("Clear Error Log"));
    // Only the two hardware logs can be downloaded, as index 0 and 1.
    connect(dataLog, &QPushButton::clicked, this, [this] { emit downloadLog(0); });
    connect(errorLog, &QPushButton::clicked, this, [this] { emit downloadLog(1); });
    connect(clearLog, &QPushButton::clicked, this, &SitePageWidget::clearErrorLog);
    hwButtons->addWidget(dataLog);
    hwButtons->addWidget(errorLog);
    hwButtons->addWidget(clearLog);
    hwButtons->addStretch();
    hardware->addRow(hwButtons);

    // These reuse the timer rule and its 0 to 32767 tooltip; SitePage::store reads them through
    // wholeOf.
    txtLogInt = timerBox(QStringLiteral("txtLogInt"));
    txtLogDays = timerBox(QStringLiteral("txtLogDays"));
    txtSizeLimit = timerBox(QStringLiteral("txtSizeLimit"));
    const auto withUnit = [](QWidget *box, const QString &unit) {
        auto *row = new QHBoxLayout;
        row->addWidget(box);
        row->addWidget(new QLabel(unit));
        row->addStretch();
        return row;
    };
    auto *local = new QFormLayout;
    local->addRow(QString::fromLatin1(fileCaptions[2]), fileRows[2]);
    local->addRow(QStringLiteral("Log every"), withUnit(txtLogInt, QStringLiteral("mins (0 to disable)")));
    local->addRow(QStringLiteral("Delete archived logs older than "),
                  withUnit(txtLogDays, QStringLiteral("days (0 to disable)")));
    local->addRow(QStringLiteral("Limit log size to"),
                  withUnit(txtSizeLimit, QStringLiteral("KBs (auto-archived when size reached)")));
    chkSWAppendMarkers = check(QStringLiteral("chkSWAppendMarkers"), QStringLiteral("Enable appending of alarms to logs"));
    local->addRow(chkSWAppendMarkers);

    static const std::array<const char *, 6> markCaptions = {
        "Mark meter low critical with: ", "Mark meter high critical with: ", "Mark status critical with: ",
        "Mark meter low warning with: ",  "Mark meter high warning with: ",  "Mark status warning with: "};
    auto *marks = new QGridLayout;
    // Six symbols in two columns of three: i % 3 is the row and (i / 3) * 2 the label column, so
    // symbol 4 goes to row 1, label column 2, box column 3.
    for (int i = 0; i < 6; ++i) {
        txtLogAlarmSymbol[size_t(i)] = textBox(QStringLiteral("txtLogAlarmSymbol%1").arg(i));
        txtLogAlarmSymbol[size_t(i)]->setMaximumWidth(60);
        marks->addWidget(new QLabel(QString::fromLatin1(markCaptions[size_t(i)])), i % 3, (i / 3) * 2);
        marks->addWidget(txtLogAlarmSymbol[size_t(i)], i % 3, (i / 3) * 2 + 1);
    }
    fraAlarmDisplay = frame(QStringLiteral("Alarm display in logs"), marks);
    // The alarm symbol frame is shown only while appending markers is checked; setValues sets it
    // directly as well.
    connect(chkSWAppendMarkers, &QCheckBox::toggled, fraAlarmDisplay, &QWidget::setVisible);

    static const std::array<const char *, 4> formatCaptions = {"Log Header:", "Header:", "Data:", "Footer:"};
    auto *format = new QFormLayout;
    for (int i = 0; i < 4; ++i) {
        txtLogFormat[size_t(i)] = textBox(QStringLiteral("txtLogFormat%1").arg(i));
        format->addRow(QString::fromLatin1(formatCaptions[size_t(i)]), txtLogFormat[size_t(i)]);
    }
    static const std::array<const char *, 3> setCaptions = {"VQ Default", "CSV", "HTML"};
    auto *sets = new QHBoxLayout;
    for (int set = 0; set < 3; ++set) {
        auto *b = button(QStringLiteral("cmdSWLogFormatDefault%1").arg(set), QString::fromLatin1(setCaptions[size_t(set)]));
        // Only the set index 0 to 2 is emitted; the owner answers with setLogTemplates.
        connect(b, &QPushButton::clicked, this, [this, set] { emit logTemplateSetChosen(set); });
        sets->addWidget(b);
    }
    sets->addStretch();
    format->addRow(sets);
    auto *more = new QHBoxLayout;
    auto *options = button(QStringLiteral("cmdLogOptions"), QStringLiteral("Additional Options"));
    more->addWidget(options);
    more->addStretch();

    // The log settings sit in one widget so the delivery panel can take their place as a whole.
    auto *logPages = new QWidget;
    auto *v = new QVBoxLayout(logPages);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(frame(QStringLiteral("Hardware Logs"), hardware));
    v->addWidget(frame(QStringLiteral("Local Logs"), local));
    v->addWidget(fraAlarmDisplay);
    v->addWidget(frame(QStringLiteral("Log Format Template"), format));
    v->addLayout(more);
    v->addStretch();
    fraLogOptions = new LogDeliveryPanel;
    fraLogOptions->hide();
    // The delivery options take the place of the log settings until "Back".
    connect(options, &QPushButton::clicked, this, [this, logPages] {
        logPages->hide();
        fraLogOptions->show();
    });
    connect(fraLogOptions, &LogDeliveryPanel::back, this, [this, logPages] {
        fraLogOptions->hide();
        logPages->show();
    });
    auto *outer = new QVBoxLayout;
    outer->addWidget(logPages);
    outer->addWidget(fraLogOptions);
    outer->addStretch();
    return page(outer);
}

QWidget *SitePageWidget::buildEmail()
{
    chkEmailOutlook = check(QStringLiteral("chkEmailOutlook"), QStringLiteral("Send with the system's mail transfer agent (sendmail)"));
    txtSMTPServ = textBox(QStringLiteral("txtSMTPServ"));
    // A timer-style box keeps the port text inside 0..32767 when left; store caps it the same way.
    txtSMTPPort = timerBox(QStringLiteral("txtSMTPPort"));
    cmbSMTPTls = list(QStringLiteral("cmbSMTPTls"), ConfigLists::smtpTlsModes());
    cmbSMTPTls->setToolTip(QStringLiteral("How alarm e-mails reach the server: plain, or protected by TLS"));
    txtSMTPSenderName = textBox(QStringLiteral("txtSMTPSenderName"));
    txtSMTPSenderEmail = textBox(QStringLiteral("txtSMTPSenderEmail"));
    chkSMTPReqAuth = check(QStringLiteral("chkSMTPReqAuth"), QStringLiteral("Requires Authentication"));
    txtSMTPUN = textBox(QStringLiteral("txtSMTPUN"));
    txtSMTPPW = textBox(QStringLiteral("txtSMTPPW"));
    // The password is masked on screen; values() still returns the plain text, which store
    // encodes.
    txtSMTPPW->setEchoMode(QLineEdit::Password);
    chkSMTPAuthWithoutTls = check(QStringLiteral("chkSMTPAuthWithoutTls"),
                                  QStringLiteral("Allow the login without TLS"));
    chkSMTPAuthWithoutTls->setToolTip(
        QStringLiteral("Send the password even when the connection to the server is not protected by TLS"));
    txtSMTPTokenFile = textBox(QStringLiteral("txtSMTPTokenFile"));
    txtSMTPTokenFile->setToolTip(QStringLiteral("For servers that take no password: a file whose first line is the "
                                                "access token (XOAUTH2)"));
    txtSMTPTokenCommand = textBox(QStringLiteral("txtSMTPTokenCommand"));
    txtSMTPTokenCommand->setToolTip(QStringLiteral("For servers that take no password: a command that prints the "
                                                   "access token (XOAUTH2); run without a shell"));
    // Both checks change which SMTP controls are enabled or shown.
    connect(chkSMTPReqAuth, &QCheckBox::toggled, this, [this] { followDependencies(); });
    connect(chkEmailOutlook, &QCheckBox::toggled, this, [this] { followDependencies(); });
    lblSMTPUN = new QLabel(QStringLiteral("Username:"));
    lblSMTPPW = new QLabel(QStringLiteral("Password:"));
    lblSMTPTokenFile = new QLabel(QStringLiteral("Access Token File:"));
    lblSMTPTokenCommand = new QLabel(QStringLiteral("Access Token Command:"));
    auto *options = new QGridLayout;
    options->addWidget(chkEmailOutlook, 0, 0, 1, 4);
    options->addWidget(new QLabel(QStringLiteral("SMTP Server:")), 1, 0);
    options->addWidget(txtSMTPServ, 1, 1);
    options->addWidget(new QLabel(QStringLiteral("Port:")), 1, 2);
    options->addWidget(txtSMTPPort, 1, 3);
    options->addWidget(new QLabel(QStringLiteral("Security:")), 1, 4);
    options->addWidget(cmbSMTPTls, 1, 5);
    options->addWidget(new QLabel(QStringLiteral("Sender's Name:")), 2, 0);
    options->addWidget(txtSMTPSenderName, 2, 1, 1, 3);
    options->addWidget(new QLabel(QStringLiteral("Sender's Email:")), 3, 0);
    options->addWidget(txtSMTPSenderEmail, 3, 1, 1, 3);
    options->addWidget(chkSMTPReqAuth, 4, 0, 1, 4);
    options->addWidget(lblSMTPUN, 5, 0);
    options->addWidget(txtSMTPUN, 5, 1);
    options->addWidget(lblSMTPPW, 6, 0);
    options->addWidget(txtSMTPPW, 6, 1);
    options->addWidget(chkSMTPAuthWithoutTls, 6, 2, 1, 4);
    options->addWidget(lblSMTPTokenFile, 7, 0);
    options->addWidget(txtSMTPTokenFile, 7, 1, 1, 3);
    options->addWidget(lblSMTPTokenCommand, 8, 0);
    options->addWidget(txtSMTPTokenCommand, 8, 1, 1, 3);
    auto *test = button(QStringLiteral("cmdTestEmail"), QStringLiteral("Send Test Email"));
    connect(test, &QPushButton::clicked, this, &SitePageWidget::sendTestEmail);
    options->addWidget(test, 9, 0);
    auto *master = button(QStringLiteral("cmdEditEmails"), QStringLiteral("Edit Master List"));
    connect(master, &QPushButton::clicked, this, &SitePageWidget::editMasterEmails);
    options->addWidget(master, 9, 1, Qt::AlignLeft);

    // Free text sent with each e-mail; it is a plain-text edit, so line breaks are kept.
    txtEmailMoreOpt = new QPlainTextEdit;
    txtEmailMoreOpt->setObjectName(QStringLiteral("txtEmailMoreOpt"));
    txtEmailMoreOpt->setMaximumHeight(60);
    auto *more = new QVBoxLayout;
    more->addWidget(txtEmailMoreOpt);

    chkEmailOnDiscon = check(QStringLiteral("chkEmailOnDiscon"), QStringLiteral("Send email on disconnect"));
    txtEmailOnDiscon = textBox(QStringLiteral("txtEmailOnDiscon"));
    chkRetainDataOnDiscon = check(QStringLiteral("chkRetainDataOnDiscon"),
                                  QStringLiteral("Retain data (meter, status, relay, etc) on disconnect"));
    auto *discon = new QGridLayout;
    discon->addWidget(chkEmailOnDiscon, 0, 0);
    discon->addWidget(txtEmailOnDiscon, 0, 1);
    discon->addWidget(chkRetainDataOnDiscon, 1, 0, 1, 2);

    auto *v = new QVBoxLayout;
    v->addWidget(frame(QStringLiteral("Email Options"), options));
    v->addWidget(frame(QStringLiteral("Additional info to send with each email"), more));
    v->addWidget(frame(QStringLiteral("Notify on Disconnect Options"), discon));
    v->addStretch();
    return page(v);
}

QWidget *SitePageWidget::buildTimeDate()
{
    lblUnitTime = new QLabel(QStringLiteral("Unit's current Date/Time: Not Connected"));
    lblUnitTime->setObjectName(QStringLiteral("lblUnitTime"));
    txtDate = textBox(QStringLiteral("txtDate"));
    txtDate->setMaximumWidth(110);
    txtDate->setToolTip(QStringLiteral("Double-click for a calendar"));
    // The filter is parented to the date box; picking a day from the calendar enables the upload
    // button.
    txtDate->installEventFilter(new DateFilter(txtDate, [this] { setUploadTimeEnabled(true); }));
    auto *timeRow = new QHBoxLayout;
    // Hours, minutes and seconds, in box order 0, 1, 2.
    static const std::array<int, 3> maxima = {23, 59, 59};
    for (int i = 0; i < 3; ++i) {
        txtTime[size_t(i)] = textBox(QStringLiteral("txtTime%1").arg(i), 2);
        txtTime[size_t(i)]->setMaximumWidth(40);
        const int maximum = maxima[size_t(i)];
        QLineEdit *box = txtTime[size_t(i)];
        // textEdited fires only on typing, not on setText, so filling the boxes from setDateTime
        // skips this rule; while typing, clockPart fixes the text against the part's maximum.
        connect(box, &QLineEdit::textEdited, this, [box, maximum](const QString &text) {
            const QString fixed = InputRules::clockPart(text, maximum);
            if (fixed != text)
                box->setText(fixed);
        });
        // Leaving the box applies clockPartLeft, then enables the upload since the user changed
        // the time.
        connect(box, &QLineEdit::editingFinished, this, [this, box, maximum] {
            box->setText(InputRules::clockPartLeft(box->text(), maximum));
            setUploadTimeEnabled(true);
        });
        if (i > 0) {
            auto *colon = new QLabel(QStringLiteral(":"));
            timeRow->addWidget(colon);
            // The colons are enabled and disabled with the boxes they separate.
            m_clockControls << colon;
        }
        timeRow->addWidget(box);
        m_clockControls << box;
    }
    timeRow->addStretch();
    cmdDateTimeSync[0] = button(QStringLiteral("cmdDateTimeSync0"), QStringLiteral("Upload Time/Date"));
    cmdDateTimeSync[1] = button(QStringLiteral("cmdDateTimeSync1"), QStringLiteral("Sync Now"));
    connect(cmdDateTimeSync[0], &QPushButton::clicked, this, &SitePageWidget::uploadTime);
    connect(cmdDateTimeSync[1], &QPushButton::clicked, this, &SitePageWidget::syncNow);
    chkSyncClock = check(QStringLiteral("chkSyncClock"), QStringLiteral("Auto sync with PC"));
    auto *dateLabel = new QLabel(QStringLiteral("Date (MM-DD-YYYY):"));
    auto *timeLabel = new QLabel(QStringLiteral("Time (HH:MM:SS):"));
    // The upload button is kept out of this list; it follows setUploadTimeEnabled, which needs
    // Sync Now enabled.
    m_clockControls << txtDate << dateLabel << timeLabel << cmdDateTimeSync[1];

    auto *grid = new QGridLayout;
    grid->addWidget(lblUnitTime, 0, 0, 1, 3);
    grid->addWidget(dateLabel, 1, 0);
    grid->addWidget(txtDate, 1, 1);
    grid->addWidget(timeLabel, 2, 0);
    grid->addLayout(timeRow, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdDateTimeSync[0]);
    buttons->addWidget(cmdDateTimeSync[1]);
    buttons->addStretch();
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->addWidget(chkSyncClock, 4, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    auto *v = new QVBoxLayout;
    v->addWidget(frame(QStringLiteral("Unit Clock"), grid));
    v->addStretch();
    // Starts in the not-connected state, with the clock controls and the upload button disabled.
    showUnitClock(false, QString());
    return page(v);
}

QWidget *SitePageWidget::buildAdvanced()
{
    chkWSStatEnab = check(QStringLiteral("chkWSStatEnab"), QStringLiteral("Enable static IP"));
    auto *ipRow = new QHBoxLayout;
    // Built from box 3 down so that box i + 1 already exists when box i's filter is given it; box
    // 3 gets no next box.
    for (int i = 3; i >= 0; --i) {
        txtWSIP[size_t(i)] = byteBox(QStringLiteral("txtWSIP%1").arg(i));
        txtWSIP[size_t(i)]->setMaximumWidth(50);
        txtWSIP[size_t(i)]->installEventFilter(new OctetFilter(i < 3 ? txtWSIP[size_t(i + 1)] : nullptr, this));
    }
    // Laid out left to right with a dot between boxes; the dots are kept in m_dots so they can be
    // enabled with the boxes.
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            auto *dot = new QLabel(QStringLiteral("."));
            m_dots << dot;
            ipRow->addWidget(dot);
        }
        ipRow->addWidget(txtWSIP[size_t(i)]);
    }
    ipRow->addStretch();
    connect(chkWSStatEnab, &QCheckBox::toggled, this, [this] { followDependencies(); });
    auto *web = new QVBoxLayout;
    web->addWidget(chkWSStatEnab);
    web->addLayout(ipRow);
    auto *webButtons = new QHBoxLayout;
    // Each web-server button only emits the given signal of this widget.
    const auto add = [&webButtons, this](const QString &name, const QString &caption, void (SitePageWidget::*signal)()) {
        auto *b = button(name, caption);
        connect(b, &QPushButton::clicked, this, signal);
        webButtons->addWidget(b);
    };
    add(QStringLiteral("cmdAccessWeb"), QStringLiteral("Access Webserver"), &SitePageWidget::accessWebserver);
    add(QStringLiteral("cmdRebootWeb"), QStringLiteral("Reboot WebServer"), &SitePageWidget::rebootWebServer);
    add(QStringLiteral("cmdDisplayIP"), QStringLiteral("Display Current IP"), &SitePageWidget::displayCurrentIp);
    webButtons->addStretch();
    web->addLayout(webButtons);

    static const std::array<const char *, 4> commands = {"Reboot Unit", "Factory Reset", "Upgrade Firmware", "Detect QD8s"};
    auto *advanced = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto *b = button(QStringLiteral("cmdReboot%1").arg(i), QString::fromLatin1(commands[size_t(i)]));
        // Emits the command's index: 0 reboot, 1 factory reset, 2 firmware upgrade, 3 detect, in
        // the order of the captions.
        connect(b, &QPushButton::clicked, this, [this, i] { emit advancedCommand(i); });
        advanced->addWidget(b);
    }
    advanced->addStretch();
    auto *advancedFrame = frame(QStringLiteral("Advanced Commands"), advanced);
    advancedFrame->setObjectName(QStringLiteral("fraAdvanced"));

    auto *phones = new QHBoxLayout;
    auto *master = button(QStringLiteral("cmdEditPhones"), QStringLiteral("Edit Master List"));
    connect(master, &QPushButton::clicked, this, &SitePageWidget::editMasterPhones);
    phones->addWidget(master);
    phones->addStretch();

    auto *v = new QVBoxLayout;
    v->addWidget(frame(QStringLiteral("Web Server"), web));
    v->addWidget(frame(QStringLiteral("Dial-out Phone Numbers"), phones));
    v->addWidget(advancedFrame);
    v->addStretch();
    return page(v);
}

QWidget *SitePageWidget::buildOther()
{
    chkPTT = check(QStringLiteral("chkPTT"), QStringLiteral("Push-To-Talk Enabled"));
    cmbPTTChan = list(QStringLiteral("cmbPTTChan"));
    lblPTTChan = new QLabel(QStringLiteral("Chan:"));
    optPTTRelay[0] = new QRadioButton(QStringLiteral("Raise"));
    optPTTRelay[1] = new QRadioButton(QStringLiteral("Lower"));
    optPTTRelay[0]->setObjectName(QStringLiteral("optPTTRelay0"));
    optPTTRelay[1]->setObjectName(QStringLiteral("optPTTRelay1"));
    auto *ptt = new QHBoxLayout;
    ptt->addWidget(chkPTT);
    ptt->addWidget(lblPTTChan);
    ptt->addWidget(cmbPTTChan);
    ptt->addWidget(optPTTRelay[0]);
    ptt->addWidget(optPTTRelay[1]);
    ptt->addStretch();

    chkTemperatureON = check(QStringLiteral("chkTemperatureON"), QStringLiteral("Temperature Sensor"));
    chkTemperatureMapData = check(QStringLiteral("chkTemperatureMapData"), QStringLiteral("Map to "));
    cmbTemperatureMapChan = list(QStringLiteral("cmbTemperatureMapChan"));
    cmbTemperatureUnit = list(QStringLiteral("cmbTemperatureUnit"), ConfigLists::temperatureUnits());
    cmbTempScaleOpt = list(QStringLiteral("cmbTempScaleOpt"), ConfigLists::temperatureScales());
    txtTemperatureScalar = textBox(QStringLiteral("txtTemperatureScalar"));
    txtTemperatureScalar->setMaximumWidth(80);
    auto *temperature = new QGridLayout;
    temperature->addWidget(chkTemperatureON, 0, 0);
    temperature->addWidget(chkTemperatureMapData, 0, 1);
    temperature->addWidget(cmbTemperatureMapChan, 0, 2);
    temperature->addWidget(new QLabel(QStringLiteral("Unit:")), 1, 0, Qt::AlignRight);
    temperature->addWidget(cmbTemperatureUnit, 1, 1);
    temperature->addWidget(cmbTempScaleOpt, 1, 2);
    temperature->addWidget(new QLabel(QStringLiteral("Scalar:")), 1, 3, Qt::AlignRight);
    temperature->addWidget(txtTemperatureScalar, 1, 4);

    chkSilOn = check(QStringLiteral("chkSilOn"), QStringLiteral("Silence Sensor"));
    chkSilMapData = check(QStringLiteral("chkSilMapData"), QStringLiteral("Map to "));
    cmbSilMapChan = list(QStringLiteral("cmbSilMapChan"));
    txtSilThrLevel = textBox(QStringLiteral("txtSilThrLevel"));
    txtSilThrLevel->setMaximumWidth(80);
    auto *silence = new QGridLayout;
    silence->addWidget(chkSilOn, 0, 0);
    silence->addWidget(chkSilMapData, 0, 1);
    silence->addWidget(cmbSilMapChan, 0, 2);
    silence->addWidget(new QLabel(QStringLiteral("Threshold (Vpp):")), 0, 3, Qt::AlignRight);
    silence->addWidget(txtSilThrLevel, 0, 4);

    chkStatClockSync = check(QStringLiteral("chkStatClockSync"), QStringLiteral("Sync on status input"));
    lblStatClockSync = new QLabel(QStringLiteral("Status:"));
    cmbStatClockSync = list(QStringLiteral("cmbStatClockSync"));
    auto *sync = new QHBoxLayout;
    sync->addWidget(chkStatClockSync);
    sync->addWidget(lblStatClockSync);
    sync->addWidget(cmbStatClockSync);
    sync->addStretch();

    cmbX10 = list(QStringLiteral("cmbX10"), ConfigLists::x10Models());
    // One character, uppercased as it is typed, and checked by the house code rule when the box is
    // left.
    txtX10HouseCode = new RuleBox(QStringLiteral("txtX10HouseCode"), InputRules::houseCode);
    txtX10HouseCode->setMaxLength(1);
    txtX10HouseCode->setMaximumWidth(40);
    connect(txtX10HouseCode, &QLineEdit::textEdited, txtX10HouseCode,
            [this](const QString &text) { txtX10HouseCode->setText(text.toUpper()); });
    auto *x10 = new QHBoxLayout;
    x10->addWidget(new QLabel(QStringLiteral("Model:")));
    x10->addWidget(cmbX10);
    x10->addWidget(new QLabel(QStringLiteral("House code:")));
    x10->addWidget(txtX10HouseCode);
    x10->addStretch();

    // Each of these checks governs other controls, so every toggle reapplies the dependencies.
    for (QCheckBox *box : {chkPTT, chkTemperatureON, chkTemperatureMapData, chkSilOn, chkSilMapData, chkStatClockSync})
        connect(box, &QCheckBox::toggled, this, [this] { followDependencies(); });

    auto *v = new QVBoxLayout;
    v->addWidget(frame(QStringLiteral("Push-To-Talk"), ptt));
    v->addWidget(frame(QStringLiteral("Temperature"), temperature));
    v->addWidget(frame(QStringLiteral("Silence"), silence));
    v->addWidget(frame(QStringLiteral("Clock"), sync));
    v->addWidget(frame(QStringLiteral("X10"), x10));
    v->addStretch();
    return page(v);
}

// Enables or hides controls by their governing checks: PTT channel and direction follow the PTT
// check; a map check is enabled only with its sensor on, and its channel list only when both are
// checked; the web-server octets and dots follow the static IP check. Called after every change of
// those checks and after setValues.
void SitePageWidget::followDependencies()
{
    const bool ptt = chkPTT->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{cmbPTTChan, lblPTTChan, optPTTRelay[0], optPTTRelay[1]})
        w->setEnabled(ptt);
    cmbStatClockSync->setEnabled(chkStatClockSync->isChecked());
    lblStatClockSync->setEnabled(chkStatClockSync->isChecked());
    chkTemperatureMapData->setEnabled(chkTemperatureON->isChecked());
    cmbTemperatureMapChan->setEnabled(chkTemperatureON->isChecked() && chkTemperatureMapData->isChecked());
    chkSilMapData->setEnabled(chkSilOn->isChecked());
    cmbSilMapChan->setEnabled(chkSilOn->isChecked() && chkSilMapData->isChecked());
    for (QWidget *w : txtWSIP)
        w->setEnabled(chkWSStatEnab->isChecked());
    for (QLabel *dot : m_dots)
        dot->setEnabled(chkWSStatEnab->isChecked());
    // The SMTP controls are enabled only when the system mail agent is not used, and the
    // authentication controls are shown only when authentication is required; both apply, so with
    // the mail agent checked they stay disabled even when shown.
    const bool smtp = !chkEmailOutlook->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{txtSMTPServ, txtSMTPPort, cmbSMTPTls, txtSMTPSenderName,
                                                       txtSMTPSenderEmail, chkSMTPReqAuth, txtSMTPUN, txtSMTPPW,
                                                       chkSMTPAuthWithoutTls, txtSMTPTokenFile, txtSMTPTokenCommand})
        w->setEnabled(smtp);
    for (QWidget *w :
         std::initializer_list<QWidget *>{lblSMTPUN, lblSMTPPW, txtSMTPUN, txtSMTPPW, chkSMTPAuthWithoutTls,
                                          lblSMTPTokenFile, txtSMTPTokenFile, lblSMTPTokenCommand, txtSMTPTokenCommand})
        w->setVisible(chkSMTPReqAuth->isChecked());
}

// Serial shows only the serial frame with baud and Set; modem shows both frames, with the host
// frame retitled for phone number and settings and Set hidden; Ethernet and web server show only
// the host frame.
void SitePageWidget::showConnectionType(int type)
{
    // A type with no button leaves the current check as it is.
    if (QAbstractButton *option = m_commGroup->button(type))
        option->setChecked(true);
    const bool serialPort = type == Site::ConnSerial || type == Site::ConnModem;
    fraHost->setVisible(type != Site::ConnSerial);
    fraSerial->setVisible(serialPort);
    cmbBaud->setVisible(serialPort);
    lblBaud->setVisible(serialPort);
    cmdBaudSet->setVisible(type == Site::ConnSerial);
    const bool modem = type == Site::ConnModem;
    fraHost->setTitle(modem ? QStringLiteral("Modem settings:") : QStringLiteral("TCP/IP Settings:"));
    lblHost->setText(modem ? QStringLiteral("Phone #:") : QStringLiteral("Host:"));
    lblPort->setText(modem ? QStringLiteral("Settings:") : QStringLiteral("Port:"));
}

void SitePageWidget::setConnectionValues(const SitePageValues &v)
{
    showConnectionType(v.connType);
    // A stored port missing from the detected list is added, so it is still shown and kept on save
    // even when not currently present.
    if (!v.port.isEmpty()) {
        if (cmbPort->findText(v.port) < 0)
            cmbPort->addItem(v.port);
        cmbPort->setCurrentText(v.port);
    }
    const bool modem = v.connType == Site::ConnModem;
    // Baud is set only for serial and modem, the types that store one.
    if (v.connType == Site::ConnSerial || modem)
        cmbBaud->setCurrentText(v.baudRate);
    txtUpdateInterval->setText(v.updateInterval);
    // For the modem the host boxes show the phone number and settings, the same mapping values()
    // reads back.
    txtHost->setText(modem ? v.phoneNumber : v.host);
    txtHostPort->setText(modem ? v.modemSettings : v.hostPort);
}

int SitePageWidget::connectionType() const
{
    // checkedId is -1 while no button is checked, which the max raises to ConnSerial.
    return std::max<int>(Site::ConnSerial, m_commGroup->checkedId());
}

void SitePageWidget::focusPort()
{
    cmbPort->setFocus();
}

void SitePageWidget::setPorts(const QStringList &ports)
{
    // The current text is kept across the refill; on a non-editable list setCurrentText selects it
    // again only if the new list still has it.
    const QString current = cmbPort->currentText();
    cmbPort->clear();
    cmbPort->addItems(ports);
    if (!current.isEmpty())
        cmbPort->setCurrentText(current);
}

void SitePageWidget::fillChannelLists(int expansionCount)
{
    // Relay-type lists take the plain channel entries, status-type lists the "Status " entries;
    // clearing drops the old selections, so setValues calls this before setting any index.
    const QStringList channels = ConfigLists::channelEntries(expansionCount);
    const QStringList statuses = ConfigLists::channelEntries(expansionCount, QStringLiteral("Status "));
    for (QComboBox *box : {cmbPTTChan, cmbTemperatureMapChan}) {
        box->clear();
        box->addItems(channels);
    }
    for (QComboBox *box : {cmbStatClockSync, cmbSilMapChan}) {
        box->clear();
        box->addItems(statuses);
    }
}

void SitePageWidget::setValues(const SitePageValues &v)
{
    // Must come first, so the list indexes set below exist.
    fillChannelLists(v.expansionCount);
    txtSiteLabel->setText(v.siteLabel);
    chkCellPhoneEnab->setChecked(v.cellPhone);
    chkExpanPres->setChecked(v.expansionCount != 0);
    chkExpanPres->setText(SitePage::expansionCaption(v.expansionCount));
    chkGlobalAlarmEnab->setChecked(v.globalAlarms);
    chkAlarmDialoutEnab->setChecked(v.dialOut);
    chkAudioCTRL->setChecked(v.audioControl);
    chkInvertDTMFRelays->setChecked(v.invertDtmfRelays);
    chkPTT->setChecked(v.pttEnabled);
    // An index beyond the list becomes -1, no selection, which values() turns back into 0.
    cmbPTTChan->setCurrentIndex(v.pttChannel < cmbPTTChan->count() ? v.pttChannel : -1);
    optPTTRelay[0]->setChecked(v.pttRaise);
    optPTTRelay[1]->setChecked(!v.pttRaise);
    chkTemperatureON->setChecked(v.temperatureSensor);
    chkTemperatureMapData->setChecked(v.temperatureMapped);
    // load already gives -1 for a channel beyond the list.
    cmbTemperatureMapChan->setCurrentIndex(v.temperatureChannel);
    cmbTemperatureUnit->setCurrentIndex(v.temperatureUnit);
    cmbTempScaleOpt->setCurrentIndex(v.temperatureScale);
    txtTemperatureScalar->setText(v.temperatureScalar);
    chkSilOn->setChecked(v.silenceSensor);
    chkSilMapData->setChecked(v.silenceMapped);
    cmbSilMapChan->setCurrentIndex(v.silenceChannel < cmbSilMapChan->count() ? v.silenceChannel : -1);
    txtSilThrLevel->setText(v.silenceThreshold);
    chkStatClockSync->setChecked(v.clockSyncEnabled);
    cmbStatClockSync->setCurrentIndex(v.clockSyncStatus < cmbStatClockSync->count() ? v.clockSyncStatus : -1);
    txtRingLimitRem->setText(v.ringsRemote);
    txtRingLimitLoc->setText(v.ringsLocal);
    txtBadPWAllowed->setText(v.badPasswords);
    chkRemoteExit->setChecked(v.remoteExit);
    txtExitPW->setText(v.exitCode);
    txtCurrentDetectDelay->setText(v.lineDetectDelay);
    cmbX10->setCurrentIndex(v.x10Module);
    txtX10HouseCode->setText(v.x10HouseCode);
    chkWSStatEnab->setChecked(v.staticAddress);
    for (size_t i = 0; i < 4; ++i)
        txtWSIP[i]->setText(v.address[i]);
    for (size_t t = 0; t < m_timers.size(); ++t)
        m_timers[t]->setText(v.timers[t]);

    chkAC->setChecked(v.autoConnect);
    chkForceRecon->setChecked(v.forceReconnect);
    setConnectionValues(v);
    chkSyncClock->setChecked(v.syncClock);

    for (size_t i = 0; i < 3; ++i)
        txtLogFile[i]->setText(v.logFiles[i]);
    txtLogInt->setText(v.logInterval);
    txtLogDays->setText(v.logDays);
    txtSizeLimit->setText(v.logSizeLimit);
    for (size_t i = 0; i < 4; ++i)
        txtLogFormat[i]->setText(v.logFormat[i]);
    chkSWAppendMarkers->setChecked(v.appendMarkers);
    // Set directly as well, because setChecked emits no toggled when the check state does not
    // change.
    fraAlarmDisplay->setVisible(v.appendMarkers);
    for (size_t i = 0; i < 6; ++i)
        txtLogAlarmSymbol[i]->setText(v.alarmSymbols[i]);
    fraLogOptions->setValues(v);

    chkEmailOutlook->setChecked(v.useOutlook);
    txtSMTPServ->setText(v.smtpServer);
    txtSMTPPort->setText(v.smtpPort);
    // Clamped so an out-of-range stored setting still selects an entry.
    cmbSMTPTls->setCurrentIndex(std::clamp(v.smtpTls, 0, cmbSMTPTls->count() - 1));
    txtSMTPSenderName->setText(v.senderName);
    txtSMTPSenderEmail->setText(v.senderEmail);
    chkSMTPReqAuth->setChecked(v.requiresAuthentication);
    txtSMTPUN->setText(v.userName);
    txtSMTPPW->setText(v.password);
    chkSMTPAuthWithoutTls->setChecked(v.loginWithoutTls);
    txtSMTPTokenFile->setText(v.tokenFile);
    txtSMTPTokenCommand->setText(v.tokenCommand);
    txtEmailMoreOpt->setPlainText(v.additionalText);
    chkEmailOnDiscon->setChecked(v.emailOnDisconnect);
    txtEmailOnDiscon->setText(v.disconnectEmail);
    chkRetainDataOnDiscon->setChecked(v.retainData);
    // Last, because checks set above may not have changed state and so emitted no toggled.
    followDependencies();
}

SitePageValues SitePageWidget::values() const
{
    SitePageValues v;
    v.siteLabel = txtSiteLabel->text();
    v.cellPhone = chkCellPhoneEnab->isChecked();
    v.globalAlarms = chkGlobalAlarmEnab->isChecked();
    v.dialOut = chkAlarmDialoutEnab->isChecked();
    v.audioControl = chkAudioCTRL->isChecked();
    v.invertDtmfRelays = chkInvertDTMFRelays->isChecked();
    v.pttEnabled = chkPTT->isChecked();
    // No selection is read as channel 0, so a channel is always stored.
    v.pttChannel = std::max(0, cmbPTTChan->currentIndex());
    v.pttRaise = optPTTRelay[0]->isChecked();
    v.temperatureSensor = chkTemperatureON->isChecked();
    v.temperatureMapped = chkTemperatureMapData->isChecked();
    // Kept as -1 when nothing is selected, which SitePage::store reads as keeping the stored
    // channel.
    v.temperatureChannel = cmbTemperatureMapChan->currentIndex();
    v.temperatureUnit = cmbTemperatureUnit->currentIndex();
    v.temperatureScale = cmbTempScaleOpt->currentIndex();
    v.temperatureScalar = txtTemperatureScalar->text();
    v.silenceSensor = chkSilOn->isChecked();
    v.silenceMapped = chkSilMapData->isChecked();
    v.silenceChannel = std::max(0, cmbSilMapChan->currentIndex());
    v.silenceThreshold = txtSilThrLevel->text();
    v.clockSyncEnabled = chkStatClockSync->isChecked();
    v.clockSyncStatus = std::max(0, cmbStatClockSync->currentIndex());
    v.ringsRemote = txtRingLimitRem->text();
    v.ringsLocal = txtRingLimitLoc->text();
    v.badPasswords = txtBadPWAllowed->text();
    v.remoteExit = chkRemoteExit->isChecked();
    v.exitCode = txtExitPW->text();
    v.lineDetectDelay = txtCurrentDetectDelay->text();
    v.x10Module = std::max(0, cmbX10->currentIndex());
    v.x10HouseCode = txtX10HouseCode->text();
    v.staticAddress = chkWSStatEnab->isChecked();
    for (size_t i = 0; i < 4; ++i)
        v.address[i] = txtWSIP[i]->text();
    for (size_t t = 0; t < m_timers.size(); ++t)
        v.timers[t] = m_timers[t]->text();

    // The expansion count is not read back; it is shown only.
    v.connType = connectionType();
    v.autoConnect = chkAC->isChecked();
    v.forceReconnect = chkForceRecon->isChecked();
    v.port = cmbPort->currentText();
    v.baudRate = cmbBaud->currentText();
    v.updateInterval = txtUpdateInterval->text();
    // The host boxes hold the modem's phone number and settings when the modem type is chosen;
    // only one pair of fields is filled.
    if (v.connType == Site::ConnModem) {
        v.phoneNumber = txtHost->text();
        v.modemSettings = txtHostPort->text();
    } else {
        v.host = txtHost->text();
        v.hostPort = txtHostPort->text();
    }
    v.syncClock = chkSyncClock->isChecked();

    for (size_t i = 0; i < 3; ++i)
        v.logFiles[i] = txtLogFile[i]->text();
    v.logInterval = txtLogInt->text();
    v.logDays = txtLogDays->text();
    v.logSizeLimit = txtSizeLimit->text();
    for (size_t i = 0; i < 4; ++i)
        v.logFormat[i] = txtLogFormat[i]->text();
    v.appendMarkers = chkSWAppendMarkers->isChecked();
    for (size_t i = 0; i < 6; ++i)
        v.alarmSymbols[i] = txtLogAlarmSymbol[i]->text();
    fraLogOptions->storeInto(v);

    v.useOutlook = chkEmailOutlook->isChecked();
    v.smtpServer = txtSMTPServ->text();
    v.smtpPort = txtSMTPPort->text();
    v.smtpTls = cmbSMTPTls->currentIndex();
    v.senderName = txtSMTPSenderName->text();
    v.senderEmail = txtSMTPSenderEmail->text();
    v.requiresAuthentication = chkSMTPReqAuth->isChecked();
    v.userName = txtSMTPUN->text();
    v.password = txtSMTPPW->text();
    v.loginWithoutTls = chkSMTPAuthWithoutTls->isChecked();
    v.tokenFile = txtSMTPTokenFile->text();
    v.tokenCommand = txtSMTPTokenCommand->text();
    v.additionalText = txtEmailMoreOpt->toPlainText();
    v.emailOnDisconnect = chkEmailOnDiscon->isChecked();
    v.disconnectEmail = txtEmailOnDiscon->text();
    v.retainData = chkRetainDataOnDiscon->isChecked();
    return v;
}

// Disconnected: shows "Not Connected" and disables the clock controls and the upload button.
// Connected: shows the unit's time and fills the date and time boxes from it only when the date
// box is empty or the unit reports a year before 2000, so an entry the user is editing is not
// overwritten.
void SitePageWidget::showUnitClock(bool connected, const QString &unitDateTime)
{
    lblUnitTime->setText(QStringLiteral("Unit's current Date/Time: ") +
                         (connected ? unitDateTime : QStringLiteral("Not Connected")));
    for (QWidget *w : m_clockControls)
        w->setEnabled(connected);
    if (!connected)
        cmdDateTimeSync[0]->setEnabled(false);
    if (!connected)
        return;
    // Parsed without seconds, so filled boxes get 00 seconds; text that does not match the format
    // fills nothing.
    const QDateTime when = QDateTime::fromString(unitDateTime, QStringLiteral("MM-dd-yyyy HH:mm"));
    if (when.isValid() && (when.date().year() < 2000 || txtDate->text().isEmpty()))
        setDateTime(when);
}

QString SitePageWidget::dateText() const
{
    return txtDate->text();
}

std::array<int, 3> SitePageWidget::timeParts() const
{
    // An empty or non-numeric part reads as 0.
    return {txtTime[0]->text().toInt(), txtTime[1]->text().toInt(), txtTime[2]->text().toInt()};
}

void SitePageWidget::setDateTime(const QDateTime &when)
{
    // Two-digit time parts and the same MM-dd-yyyy date form the calendar and the parse use.
    txtDate->setText(when.date().toString(QStringLiteral("MM-dd-yyyy")));
    txtTime[0]->setText(when.time().toString(QStringLiteral("HH")));
    txtTime[1]->setText(when.time().toString(QStringLiteral("mm")));
    txtTime[2]->setText(when.time().toString(QStringLiteral("ss")));
}

bool SitePageWidget::autoSyncChecked() const
{
    return chkSyncClock->isChecked();
}

void SitePageWidget::clearAutoSync()
{
    chkSyncClock->setChecked(false);
}

void SitePageWidget::setUploadTimeEnabled(bool enabled)
{
    // Sync Now is enabled only while connected, so the upload cannot be enabled while
    // disconnected.
    cmdDateTimeSync[0]->setEnabled(enabled && cmdDateTimeSync[1]->isEnabled());
}

// index 0 to 2 in the order of the log file rows.
void SitePageWidget::setLogFile(int index, const QString &path)
{
    txtLogFile[size_t(index)]->setText(path);
}

void SitePageWidget::showPrintResult(const QString &result)
{
    fraLogOptions->showPrintResult(result);
}

void SitePageWidget::setLogTemplates(const std::array<QString, 4> &templates, const QString &softwareLogFile)
{
    for (size_t i = 0; i < 4; ++i)
        txtLogFormat[i]->setText(templates[i]);
    // A template set also names its software log file, which goes to row 2.
    txtLogFile[2]->setText(softwareLogFile);
}

QString SitePageWidget::logFile(int index) const
{
    return txtLogFile[size_t(index)]->text();
}
