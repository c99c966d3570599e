// The site's connection: applying the link settings, connecting and identifying the unit, the
// connection state, disconnecting, a lost connection and reconnecting.

#include "SiteConnection.h"

#include "AccessLevels.h"
#include "Dialogs.h"
#include "EEPromImage.h"
#include "ErrorTrap.h"
#include "FirmwareVersion.h"
#include "GlobalHold.h"
#include "IvqINETComm.h"
#include "IvqSerialComm.h"
#include "IvqTCPIPComm.h"
#include "KorvoCommands.h"
#include "LoginPrompt.h"
#include "MemoryVariant.h"
#include "ModemDialer.h"
#include "Program.h"
#include "Site.h"
#include "SourceLocation.h"
#include "TransferScope.h"
#include "UnitKind.h"
#include "WebPages.h"
#include "modWait.h"

#include <cmath>

namespace {
// A baud of "38400" becomes "38400,n,8,1": no parity, 8 data bits and 1 stop bit.
QString lineSettings(const QString &baud)
{
    return baud + QStringLiteral(",n,8,1");
}
} // namespace

SiteConnection::SiteConnection(Site &site, Program &program) : m_site(site), m_program(program)
{
    m_tmrSiteReconnect.setInterval(Site::ReconnectMs);
    // The site is the receiver context, so the connection ends with the site. Each timeout calls
    // reconnectTick.
    QObject::connect(&m_tmrSiteReconnect, &QTimer::timeout, &site, [this] { reconnectTick(); });
}

bool SiteConnection::IsConnected() const
{
    // Serial and modem connections share the serial link. TCP uses its own link, and any other
    // type checks the exchange's web link.
    switch (m_connType) {
    case Site::ConnSerial:
    case Site::ConnModem:
        return m_site.serialLink().isConnected();
    case Site::ConnTCPIP:
        return m_site.tcpLink().isConnected();
    default:
        return m_site.exchange().web().isConnected();
    }
}

// Copies the connection type from the site record and touches only the link that type uses, and
// only when its port, settings or host changed. A link that was open before the change is opened
// again with the new values. The poll interval is then recomputed.
void SiteConnection::SetConnectionParams()
{
    const SiteRecord &r = m_site.record();
    m_connType = r.ConnType;
    // Serial's interval is the starting value; each branch replaces it with its own link's
    // interval.
    qint16 upInt = r.Ser.UpInt;
    switch (m_connType) {
    case Site::ConnSerial:
    case Site::ConnModem: {
        const bool modem = m_connType == Site::ConnModem;
        const qint16 port = modem ? r.Mdm.PortNum : r.Ser.PortNum;
        const QString settings = lineSettings(modem ? r.Mdm.BaudRate : r.Ser.BaudRate);
        if (m_site.serialLink().portNum() != port || m_site.serialLink().Settings() != settings) {
            const bool wasOpen = m_site.serialLink().isConnected();
            m_site.serialLink().setPortNum(port);
            m_site.serialLink().setSettings(settings);
            if (wasOpen)
                m_site.serialLink().vqcConnect();
        }
        upInt = modem ? r.Mdm.UpInt : r.Ser.UpInt;
        m_lblConnectType = modem ? QStringLiteral("Com %1").arg(port)
                                 : QStringLiteral("Com %1 (%2 BR)").arg(port).arg(r.Ser.BaudRate);
        break;
    }
    case Site::ConnTCPIP:
        if (m_site.tcpLink().hostAddress() != r.TI.HostAddress) {
            const bool wasOpen = m_site.tcpLink().isConnected();
            m_site.tcpLink().setHostAddress(r.TI.HostAddress); // closes the link first
            m_site.tcpLink().setPortNum(r.TI.PortNum);
            if (wasOpen)
                m_site.tcpLink().vqcConnect();
        }
        upInt = r.TI.UpInt;
        m_lblConnectType = QStringLiteral("Host: %1:%2").arg(r.TI.HostAddress).arg(r.TI.PortNum);
        break;
    default:
        if (m_site.exchange().web().hostAddress() != r.INET.HostAddress) {
            const bool wasOpen = m_site.exchange().web().isConnected();
            // The web link is closed explicitly before its host and port change, then reopened
            // only if it was open.
            if (wasOpen)
                m_site.exchange().web().vqcDisconnect();
            m_site.exchange().web().setHostAddress(r.INET.HostAddress);
            m_site.exchange().web().setPortNum(r.INET.PortNum);
            if (wasOpen)
                m_site.exchange().web().vqcConnect();
        }
        upInt = r.INET.UpInt;
        m_lblConnectType = QStringLiteral("Host: %1:%2").arg(r.INET.HostAddress).arg(r.INET.PortNum);
        break;
    }

    // Each chassis adds a group to poll, so the interval shrinks by a fifth for each to keep
    // every group refreshed at about the same rate; a hidden site polls five times slower.
    double interval = std::round(upInt - m_site.CurExpanNum() * (upInt * 0.2));
    if (!m_site.DrawEnableAll())
        interval *= 5;
    // With upInt 1000 and two chassis, the interval is 1000 − 400 = 600, or 3000 for a hidden
    // site. Five chassis bring the formula to 0, which the max raises to 1.
    m_site.poller().setInterval(std::max(1, int(interval)));
    emit m_site.statusChanged();
}

void SiteConnection::show(ConnectionState state)
{
    m_state = state;
    // ConnectionView::next derives the new view from the previous one, the state, the modem flag,
    // the phone number and the poll timeout count.
    m_view = ConnectionView::next(m_view, state, m_connType == Site::ConnModem, m_site.record().Mdm.PhoneNum,
                                  m_site.poller().timeoutCount());
    // A view without a tab picture keeps the current one, so the colour set by showAlarmLevel
    // stays.
    if (!m_view.tabPicture.isEmpty())
        m_tabPicture = m_view.tabPicture;
}

void SiteConnection::showAlarmLevel(AlarmKinds::Level level)
{
    // Any level other than critical or warning shows green.
    m_tabPicture = level == AlarmKinds::Level::Critical  ? QStringLiteral("red")
                   : level == AlarmKinds::Level::Warning ? QStringLiteral("yellow")
                                                         : QStringLiteral("green");
}

void SiteConnection::ChangeStatus(int status)
{
    // A stopped site shows nothing and starts no timer again.
    if (m_site.stopped())
        return;
    // While the program shuts down, Connected, Disconnected and Disconnecting change nothing on
    // screen. Connecting still applies its settings.
    const bool shuttingDown = m_program.shuttingDown;
    SitePoller &poller = m_site.poller();
    switch (status) {
    case Site::Connecting:
        // Connecting applies the link settings, lets the command queue run again, drops any
        // half-done web exchange and restarts polling at group 0.
        SetConnectionParams();
        // The program-wide hold belongs to whoever took it (another site's transfer, say); a
        // site connecting leaves it alone.
        m_site.commands().setStopped(false);
        m_site.exchange().forgetRunningExchange();
        poller.restartAtFirstGroup();
        show(ConnectionState::Connecting);
        break;
    case Site::Connected:
        if (shuttingDown)
            break;
        emit m_site.connectButtonState(true);
        poller.startTimer();
        show(ConnectionState::Connected);
        // Web-server links resync the clock on their own interval.
        poller.startClockSync(m_connType == Site::ConnWebServer ? Site::SyncTimeWebMs : Site::SyncTimeMs);
        m_tmrSiteReconnect.stop();
        break;
    case Site::Disconnected:
        if (shuttingDown)
            break;
        emit m_site.connectButtonState(false);
        m_site.commands().stopTimer();
        poller.stopTimer();
        show(ConnectionState::Disconnected);
        poller.stopClockSync();
        poller.showUnitTimeUnknown();
        break;
    case Site::RefreshTimeouts:
        // On a disconnected site, a timeout refresh is ignored.
        if (m_state == ConnectionState::Disconnected)
            break;
        // Clock sync runs only while no poll has timed out, and pauses as soon as one has.
        if (poller.timeoutCount() == 0)
            poller.resumeClockSync();
        else
            poller.stopClockSync();
        // Only the status line follows the count; whatever else is shown stays.
        m_view.status = ConnectionView::next(m_view, ConnectionState::Connected, false, QString(), poller.timeoutCount()).status;
        break;
    case Site::Disconnecting:
        if (shuttingDown)
            break;
        emit m_site.connectButtonState(true);
        show(ConnectionState::Disconnecting);
        break;
    default:
        // Unknown status values return before statusChanged, so nothing is redrawn.
        return;
    }
    emit m_site.statusChanged();
}

// Checks its preconditions in order: site stopped, offline mode, login, port choice and hardware
// password. Each failure returns false before any link opens. Only then are the link settings
// applied and the link-specific connect run. A thrown exception is reported as error 5, the link
// is closed and the site is shown disconnected.
bool SiteConnection::Connect()
{
    // A site being removed never takes its line again.
    if (m_site.stopped())
        return false;
    if (m_offline) {
        m_program.dialogs().message(
            QStringLiteral("Software is in offline mode.  Please disable Offline Mode in the Site menu."),
            QString::fromLatin1(Program::Title), Dialogs::Icon::Information);
        return false;
    }
    if (m_site.accessLevel() == Site::NobodyLoggedIn) {
        // Whoever logs in now connects; if nobody does, nothing connects.
        if (LoginPrompt *prompt = m_site.loginPrompt())
            m_site.setAccessLevel(prompt->logIn());
        if (m_site.accessLevel() == Site::NobodyLoggedIn)
            return false;
    }
    if (needsPortChoice()) {
        emit m_site.configurePortRequested();
        return false;
    }
    // A zero first byte in the level's binary password counts as no password. Administrators are
    // asked to set access codes; everyone else is told to contact an admin.
    if (m_site.PW2BIN(m_site.accessLevel()).at(0) == 0) {
        if (AccessLevels::isAdministrator(m_site.accessLevel())) {
            emit m_site.accessCodesRequested();
            m_site.log(QStringLiteral("No Password Specified"));
        } else {
            m_program.dialogs().message(QStringLiteral("You do not have a password for hardware access assigned to your "
                                                       "account.  Please contact an admin."),
                                        QString::fromLatin1(Program::Title), Dialogs::Icon::Critical);
        }
        return false;
    }

    SetConnectionParams();
    if (m_connType == Site::ConnTCPIP)
        return false; // the raw TCP link carries no requests

    try {
        return m_connType == Site::ConnWebServer ? connectWebServer() : connectSerialOrModem();
    } catch (const std::exception &e) {
        ErrorTrap::report(m_program, 5, QString::fromLocal8Bit(e.what()));
        // The log line joins the error number and this source line, as in "Error connecting 5_"
        // followed by the line.
        m_site.log(QStringLiteral("Error connecting 5_%1").arg(korvo::source_location::current().line()));
        Disconnect();
        ChangeStatus(Site::Disconnected);
        return false;
    }
}

// Port number 0 means no port has been picked, and Connect asks for one instead of connecting.
bool SiteConnection::needsPortChoice() const
{
    const SiteRecord &r = m_site.record();
    switch (r.ConnType) {
    case Site::ConnSerial:
        return r.Ser.PortNum == 0;
    case Site::ConnModem:
        return r.Mdm.PortNum == 0;
    default:
        return false; // the network links need no serial port
    }
}

bool SiteConnection::connectSerialOrModem()
{
    const qint16 port = m_site.serialLink().portNum();
    // The port is test-opened first, so a busy or missing port is reported before the status shows
    // Connecting.
    if (!m_site.serialLink().testConnect(port)) {
        const QString problem = QStringLiteral("Cannot open ") + m_site.serialLink().openFailure();
        m_site.log(problem);
        m_program.dialogs().message(problem, QString::fromLatin1(Program::Title), Dialogs::Icon::Information);
        return false;
    }

    ChangeStatus(Site::Connecting);
    m_site.serialLink().vqcConnect();
    const bool modem = m_connType == Site::ConnModem;
    if (modem) {
        // A modem connection waits 7 s per answer, since the call goes through the dialled line; a
        // direct serial line waits 2 s.
        m_site.serialLink().setTimeout(7000);
        dialModem();
    } else {
        m_site.serialLink().setTimeout(2000);
    }

    const quint8 answered = m_site.IsResponding();
    // A site removed while it dialled or waited for the unit connects no further.
    if (m_site.stopped())
        return false;
    if (answered != KorvoCmd::Result::Success) {
        // dialModem leaves m_secondsSinceDialling at −1 when there is no number to dial. In that
        // case, and whenever the wait stayed under ConnectWaitSeconds, a modem failure logs
        // nothing here.
        if (modem && m_secondsSinceDialling >= ModemDialer::ConnectWaitSeconds)
            m_site.log(QStringLiteral("No response received from the modem in 60 seconds."));
        else if (!modem)
            m_site.log(QStringLiteral("Unable to communicate on selected COM port.  Check that unit's powered on, serial cable "
                               "type matches jumper settings (jumpers must be in horizontal position).  Check baud rate "
                               "(38400 8-N-1 default)."));
        Disconnect();
        return false;
    }

    // A second ping tells a unit that answers from one that refuses our code.
    if (m_site.IsResponding() == KorvoCmd::Result::InvalidPassword) {
        Disconnect();
        return false;
    }
    if (modem) {
        m_site.log(QStringLiteral("Initializing data stream.  Please Wait..."));
        // The 3 s pause and ClearBuffer discard whatever the modem sent while the stream settled,
        // so the first real command reads a clean answer.
        modWait::Wait(3000);
        m_site.serialLink().ClearBuffer();
        m_site.log(QStringLiteral("Finished."));
    }
    DownloadUnitInfo();
    bool connected = true;
    // A failed firmware read leaves the site disconnected. SetExpansionPacks still runs below in
    // both cases.
    if (!m_site.IsFWVerValid()) {
        m_program.dialogs().message(QStringLiteral("Unable to obtain unit information."),
                                    QString::fromLatin1(Program::Title), Dialogs::Icon::Information);
        connected = false;
        Disconnect();
    } else {
        ChangeStatus(Site::Connected);
    }
    SetExpansionPacks();
    return connected;
}

bool SiteConnection::connectWebServer()
{
    const SiteRecord &r = m_site.record();
    ChangeStatus(Site::Connecting);
    m_site.exchange().web().setTimeout(5000);
    const QByteArray code = m_site.PW2BIN(m_site.accessLevel());
    // The web session password is the level's binary code up to its first NUL byte.
    m_site.exchange().web().setSIDPW(QString::fromLatin1(code.left(code.indexOf('\0'))));
    m_site.exchange().web().vqcDownload(r.INET.HostAddress, r.INET.PortNum, WebPages(m_site.exchange().web().SIDPW()).auth());
    modWait::Wait(100);
    // A page that cannot be fetched is reported like a command timeout.
    if (!m_site.downloadINETData(r.INET.HostAddress, r.INET.PortNum, QLatin1String(WebPages::AuthLevelPage))) {
        m_site.validateResponse(QByteArray(1, KorvoCmd::Status::CommandTimeout), QStringLiteral("unable to connect"));
        ChangeStatus(Site::Disconnected);
        return false;
    }
    SetExpansionPacks();
    // The page grants the access level plus one; 0 counts as level 0 too.
    int granted = m_site.lastWebPage().number(QStringLiteral("auth"));
    if (granted != 0)
        --granted;
    if (granted != m_site.accessLevel()) {
        m_site.validateResponse(QByteArray(1, KorvoCmd::Status::InvalidPassword), QString());
        ChangeStatus(Site::Disconnected);
        return false;
    }
    m_site.exchange().web().vqcConnect();
    // Labels load through the poller after the link opens, and the log line tells the user to
    // wait.
    m_site.poller().startLabelDownload();
    ChangeStatus(Site::Connected);
    m_site.log(QStringLiteral("Please wait while labels are downloaded..."));
    return true;
}

void SiteConnection::dialModem()
{
    ModemDialer dialer(m_site.serialLink());
    QObject::connect(&dialer, &ModemDialer::message, &m_site, &Site::log);
    // −1 marks that no dial happened; connectSerialOrModem reads this value to decide on its
    // timeout message.
    m_secondsSinceDialling = -1;
    if (m_site.record().Mdm.PhoneNum.isEmpty()) {
        m_site.log(QStringLiteral("No phone number to dial for selected modem connection.  Aborting..."));
        return;
    }
    const QByteArray lastReply = dialer.dial(m_site.record().Mdm.Settings, m_site.record().Mdm.PhoneNum);
    // The first frame after CONNECT wakes the unit; its answer says nothing yet.
    if (!lastReply.isEmpty())
        m_site.cmdKorvo(m_site.accessLevel(), KorvoCmd::Ping);
    m_secondsSinceDialling = dialer.secondsSinceDialling();
}

// Queued commands are cleared first, so no record runs against a closing line. shutDownSite runs
// only while a serial or modem line is still open. A modem is first sent the ATH0 hang-up, then
// closed, then given 3 s before anything else uses the port.
void SiteConnection::Disconnect()
{
    m_site.commands().clear();
    ChangeStatus(Site::Disconnecting);
    const bool serialOpen = (m_connType == Site::ConnSerial || m_connType == Site::ConnModem) && m_site.serialLink().isConnected();
    if (serialOpen)
        m_site.shutDownSite();
    if (m_connType == Site::ConnModem) {
        m_site.serialLink().DirectOutput("ATH0\r");
        m_site.serialLink().vqcDisconnect();
        modWait::Wait(3000);
    } else if (m_connType == Site::ConnSerial) {
        m_site.serialLink().vqcDisconnect();
    } else if (m_connType == Site::ConnTCPIP) {
        m_site.tcpLink().vqcDisconnect();
    } else {
        m_site.exchange().web().vqcDisconnect();
    }
    ChangeStatus(Site::Disconnected);
}

void SiteConnection::DownloadUnitInfo()
{
    // The answer's first byte is the status and the rest is the version text. If the read fails,
    // m_hwid keeps its earlier value.
    const QByteArray version = m_site.cmdKorvo(m_site.accessLevel(), KorvoCmd::FirmwareVersion);
    if (m_site.validateResponse(version, QStringLiteral("download unit fw version")) == KorvoCmd::Result::Success) {
        const FirmwareVersion v = FirmwareVersion::parse(version.mid(1));
        m_hwid = v.hardwareId;
        m_site.eeprom().FirmWareVersionMajor = quint8(v.major);
        m_site.eeprom().FirmWareVersionMinor = quint8(v.minor);
    }
    // Only the main model reads a board revision, which is reset to 0 first. Other models keep
    // their earlier revision.
    if (UnitKind::isKorvo(m_hwid)) {
        m_pcbRev = 0;
        const QByteArray rev = m_site.cmdKorvo(m_site.accessLevel(), KorvoCmd::ReadSpecialChannel,
                                        QByteArray(1, char(KorvoCmd::SpecialBoardRevision)));
        if (m_site.validateResponse(rev, QStringLiteral("download unit hw version")) == KorvoCmd::Result::Success
            && rev.size() > 1)
            m_pcbRev = quint8(rev.at(1));
    }
    LoadUnitInformation(m_hwid, m_pcbRev);
    // Relay restrictions are read only at the controller access level.
    if (m_site.accessLevel() == AccessLevels::Controller) {
        const QByteArray answer = m_site.cmdKorvo(m_site.accessLevel(), KorvoCmd::ReadRelayRestrictions);
        if (m_site.validateResponse(answer, QStringLiteral("read relay restrictions (controller)")) == KorvoCmd::Result::Success) {
            const QByteArray data = answer.mid(1);
            // One byte on the second model; four lower and four raise bytes on the main one.
            if (!UnitKind::isKorvo(m_hwid))
                emit m_site.hardwareRelayRestrictions(data.left(1) + QByteArray(1, '\0'), 0);
            else
                emit m_site.hardwareRelayRestrictions(data.left(4) + data.right(4), 255);
        }
    }
}

// Stores the unit identity and requests a full display rebuild.
void SiteConnection::LoadUnitInformation(quint8 hardwareId, quint8 boardRevision)
{
    m_hwid = hardwareId;
    m_pcbRev = boardRevision;
    emit m_site.displayRebuildRequested(255);
}

// Takes the chassis count from one source. Offline mode uses 3. The main model uses the last web
// page's "gr" value, or else EEPROM byte 17 on a live link, or else the stored count. The LM6
// model uses 0, and any other unit changes nothing. A new count is stored, the poll interval is
// recomputed through SetConnectionParams, and the display is rebuilt.
void SiteConnection::SetExpansionPacks()
{
    std::optional<quint8> count;
    if (m_offline) {
        count = 3;
    } else if (UnitKind::isKorvo(m_hwid)) {
        const WebMetersPage &page = m_site.lastWebPage();
        if (m_connType == Site::ConnWebServer && !page.isEmpty()) {
            // The chassis count comes with every page the web server sends.
            count = quint8(page.number(QStringLiteral("gr"), m_site.CurExpanNum()));
        } else if (IsConnected()) {
            const QByteArray one = m_site.EEPROMRead(m_site.accessLevel(), 1, Site::addressBytes(17));
            if (one.size() == 1)
                count = quint8(one.at(0));
        } else {
            count = m_site.eeprom().ExpansionCount;
        }
    } else if (UnitKind::isLM6(m_hwid)) {
        count = 0;
    }
    if (count && *count != m_site.CurExpanNum()) {
        m_site.eeprom().ExpansionCount = *count;
        SetConnectionParams();
        emit m_site.displayRebuildRequested(255);
    }
}

// Entering offline mode saves the real chassis count and closes a live link; leaving it restores
// that count. SetExpansionPacks then applies the offline count of 3, or works out the count again
// from the unit.
void SiteConnection::SetOfflineMode(bool on)
{
    if (on == m_offline)
        return;
    if (on) {
        m_offlineSavedExpansions = m_site.eeprom().ExpansionCount;
        m_offline = true;
        if (IsConnected())
            Disconnect();
    } else {
        m_offline = false;
        m_site.eeprom().ExpansionCount = m_offlineSavedExpansions;
    }
    SetExpansionPacks();
}

void SiteConnection::reconnectTick()
{
    // A tick during a popup menu or on a stopped site does nothing and keeps the timer running.
    if (m_program.PopupMenuShowing || m_site.stopped())
        return;
    // The timer stops itself once forced reconnect is switched off. Otherwise it keeps running
    // until ChangeStatus stops it on Connected.
    if (!m_site.record().ForceReconnect) {
        m_tmrSiteReconnect.stop();
        return;
    }
    if (!IsConnected())
        Connect();
}

bool SiteConnection::ConnectAndPrepareKorvo(bool hold)
{
    // Connect runs only when the unit does not answer a ping with success.
    const bool ready = m_site.IsResponding() == KorvoCmd::Result::Success || Connect();
    // The hold is only set here. Clearing it is left to the caller.
    if (ready && hold)
        m_program.globalHold = true;
    return ready;
}

void SiteConnection::SetBaudRate(const QString &baud)
{
    if (!ConnectAndPrepareKorvo(false)) {
        m_site.log(QStringLiteral("In order to set baud rate, you must be successfully connected.  Default baud rate is 38400"));
        return;
    }
    const GlobalHold hold(m_program);

    // 0xFF at the serial-speed byte tells the unit to wait for a "U" at a new speed.
    const int address = TransferScope{m_hwid, m_site.CurExpanNum(), false}.variant().baudRateAddress();
    m_site.EEPROMWrite(m_site.accessLevel(), 1, Site::addressBytes(address), QByteArray(1, char(0xFF)));
    m_program.dialogs().message(QStringLiteral("Please restart the unit and then press OK."), m_site.siteLabel(),
                                Dialogs::Icon::Information);

    // The local port is reopened at the new speed before the "U" is sent, so the unit's reply
    // arrives at the speed it now expects.
    m_site.serialLink().vqcDisconnect();
    m_site.serialLink().setSettings(lineSettings(baud));
    m_site.serialLink().vqcConnect();
    m_site.serialLink().DirectOutput("U");
    m_site.log(QStringLiteral("Serial comm baud change request submitted.  Waiting for the confirmation from the unit..."));
    modWait::Wait(300);

    bool confirmed = false;
    // The confirmation is polled up to 100 times, 25 ms apart. Together with the first 300 ms,
    // this gives roughly 2.8 s of waiting.
    for (int attempt = 0; attempt < 100 && !confirmed; ++attempt) {
        confirmed = m_site.serialLink().GetRawBuffer(false).startsWith('U');
        modWait::Wait(25);
    }
    if (confirmed) {
        m_site.log(QStringLiteral("Serial comm baud rate set successfully to ") + baud);
        // The site record changes only once the unit has confirmed, so a failed change keeps the
        // old baud rate.
        m_site.record().Ser.BaudRate = baud;
    } else {
        m_site.log(QStringLiteral("Failed to set serial comm baud rate to ") + baud + QLatin1Char('.'));
    }
}

void SiteConnection::connectionDropped()
{
    m_program.PrintMsg(m_site.siteLabel(), QStringLiteral("Connection lost on site ") + m_site.siteLabel());
    emit m_site.connectionLost();
    Disconnect();
    // Clearing the timeout count lets a reconnected site start with a clean status line.
    m_site.poller().clearTimeouts();
    if (m_site.record().ForceReconnect) {
        m_site.log(QStringLiteral("Will try to reconnect in 30 seconds..."));
        // The reconnect timer restarts with Site::ReconnectMs; reconnectTick then retries until
        // the site connects or forced reconnect is turned off.
        m_tmrSiteReconnect.start(Site::ReconnectMs);
    }
}

