// Site: applying connection settings, connecting and identifying the unit, the connection
// state and its texts, disconnecting, reconnecting and the clock-check timer.

#include "Site.h"

#include "Clock.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FirmwareVersion.h"
#include "IvqINETComm.h"
#include "IvqSerialComm.h"
#include "IvqTCPIPComm.h"
#include "WebPages.h"
#include "KorvoCommands.h"
#include "ModemDialer.h"
#include "Program.h"
#include "modWait.h"

#include <QDateTime>
#include <cmath>
#include "SourceLocation.h"

namespace {
QString lineSettings(const QString &baud)
{
    return baud + QStringLiteral(",n,8,1");
}
} // namespace

quint8 Site::GetFWVerMajor() const
{
    return eeprom().FirmWareVersionMajor;
}

quint8 Site::GetFWVerMinor() const
{
    return eeprom().FirmWareVersionMinor;
}

bool Site::IsFWVerValid() const
{
    return m_connType == ConnWebServer || GetFWVerMajor() != 0 || GetFWVerMinor() != 0;
}

quint8 Site::CurExpanNum() const
{
    return eeprom().ExpansionCount;
}

bool Site::IsConnected() const
{
    switch (m_connType) {
    case ConnSerial:
    case ConnModem:
        return m_serial->isConnected();
    case ConnTCPIP:
        return m_tcp->isConnected();
    default:
        return m_inet->isConnected();
    }
}

void Site::SetConnectionParams()
{
    const SiteRecord &r = record();
    m_connType = r.ConnType;
    qint16 upInt = r.Ser.UpInt;
    switch (m_connType) {
    case ConnSerial:
    case ConnModem: {
        const bool modem = m_connType == ConnModem;
        const qint16 port = modem ? r.Mdm.PortNum : r.Ser.PortNum;
        const QString settings = lineSettings(modem ? r.Mdm.BaudRate : r.Ser.BaudRate);
        if (m_serial->portNum() != port || m_serial->Settings() != settings) {
            const bool wasOpen = m_serial->isConnected();
            m_serial->setPortNum(port);
            m_serial->setSettings(settings);
            if (wasOpen)
                m_serial->vqcConnect();
        }
        upInt = modem ? r.Mdm.UpInt : r.Ser.UpInt;
        m_lblConnectType = modem ? QStringLiteral("Com %1").arg(port)
                                 : QStringLiteral("Com %1 (%2 BR)").arg(port).arg(r.Ser.BaudRate);
        break;
    }
    case ConnTCPIP:
        if (m_tcp->hostAddress() != r.TI.HostAddress) {
            const bool wasOpen = m_tcp->isConnected();
            m_tcp->setHostAddress(r.TI.HostAddress); // closes the link first
            m_tcp->setPortNum(r.TI.PortNum);
            if (wasOpen)
                m_tcp->vqcConnect();
        }
        upInt = r.TI.UpInt;
        m_lblConnectType = QStringLiteral("Host: %1:%2").arg(r.TI.HostAddress).arg(r.TI.PortNum);
        break;
    default:
        if (m_inet->hostAddress() != r.INET.HostAddress) {
            const bool wasOpen = m_inet->isConnected();
            if (wasOpen)
                m_inet->vqcDisconnect();
            m_inet->setHostAddress(r.INET.HostAddress);
            m_inet->setPortNum(r.INET.PortNum);
            if (wasOpen)
                m_inet->vqcConnect();
        }
        upInt = r.INET.UpInt;
        m_lblConnectType = QStringLiteral("Host: %1:%2").arg(r.INET.HostAddress).arg(r.INET.PortNum);
        break;
    }

    // Each chassis adds a group to poll, so the interval shrinks by a fifth for each to keep
    // every group refreshed at about the same rate; a hidden site polls five times slower.
    double interval = std::round(upInt - CurExpanNum() * (upInt * 0.2));
    if (!m_drawEnabled)
        interval *= 5;
    m_tmrQueMtrs.setInterval(std::max(1, int(interval)));
    emit statusChanged();
}

void Site::setDrawEnableAll(bool on)
{
    if (m_drawEnabled == on)
        return;
    m_drawEnabled = on;
    SetConnectionParams();
}

void Site::setStatusTexts(const QString &connect)
{
    m_lblConnect = QStringLiteral("Connection status: ") + connect;
}

void Site::ChangeStatus(int status)
{
    const bool shuttingDown = m_program.shuttingDown;
    switch (status) {
    case Connecting:
        SetConnectionParams();
        m_program.globalHold = false;
        m_stopCommands = false;
        m_busy = false;
        m_pollGroup = 0;
        m_connectionStatus = QStringLiteral("Connecting");
        setStatusTexts(m_connType == ConnModem
                           ? QStringLiteral("Establishing link with '") + record().Mdm.PhoneNum + QLatin1Char('\'')
                           : QStringLiteral("Connecting"));
        m_cmdConnectEnabled = m_connType == ConnModem;
        if (m_connType == ConnModem)
            m_cmdConnectCaption = QStringLiteral("Hang Up");
        break;
    case Connected:
        if (shuttingDown)
            break;
        emit connectButtonState(true);
        m_tabPicture = QStringLiteral("green");
        m_tmrQueMtrs.start();
        m_connectionStatus = QStringLiteral("Connect");
        setStatusTexts(QStringLiteral("Connected"));
        m_cmdConnectCaption = QStringLiteral("Disconnect");
        m_cmdConnectEnabled = true;
        m_logNowEnabled = true;
        m_tmrSyncTime.setInterval(m_connType == ConnWebServer ? SyncTimeWebMs : SyncTimeMs);
        m_tmrSyncTime.start();
        m_tmrSiteReconnect.stop();
        break;
    case Disconnected:
        if (shuttingDown)
            break;
        emit connectButtonState(false);
        m_tmrCommands.stop();
        m_tmrQueMtrs.stop();
        m_connectionStatus = QStringLiteral("Disconnect");
        setStatusTexts(QStringLiteral("Not Connected"));
        m_cmdConnectCaption = QStringLiteral("Connect");
        m_cmdConnectEnabled = true;
        m_logNowEnabled = false;
        m_tmrSyncTime.stop();
        m_lblKorvoTime = QStringLiteral("Unit's Date/Time: Not Connected");
        break;
    case RefreshTimeouts:
        if (m_connectionStatus == QLatin1String("Disconnect"))
            break;
        if (m_timeoutCount == 0)
            m_tmrSyncTime.start();
        else
            m_tmrSyncTime.stop();
        setStatusTexts(m_timeoutCount == 0 ? QStringLiteral("Connected")
                                           : QStringLiteral("Timed Out [%1]").arg(m_timeoutCount));
        break;
    case Disconnecting:
        if (shuttingDown)
            break;
        emit connectButtonState(true);
        m_tabPicture = QStringLiteral("black");
        m_connectionStatus = QStringLiteral("Disconnecting");
        setStatusTexts(QStringLiteral("Disconnecting"));
        m_cmdConnectEnabled = false;
        break;
    default:
        return;
    }
    emit statusChanged();
}

bool Site::Connect()
{
    if (m_offline) {
        m_program.dialogs().message(
            QStringLiteral("Software is in offline mode.  Please disable Offline Mode in the Site menu."),
            QString::fromLatin1(Program::Title), Dialogs::Icon::Information);
        return false;
    }
    if (userAl == 255) {
        emit loginRequested();
        if (userAl == 255)
            return false;
    }
    if (record().Ser.PortNum == 0) {
        emit configurePortRequested();
        return false;
    }
    if (PW2BIN(userAl).at(0) == 0) {
        if (userAl > 1) {
            emit accessCodesRequested();
            log(QStringLiteral("No Password Specified"));
        } else {
            m_program.dialogs().message(QStringLiteral("You do not have a password for hardware access assigned to your "
                                                       "account.  Please contact an admin."),
                                        QString::fromLatin1(Program::Title), Dialogs::Icon::Critical);
        }
        return false;
    }

    SetConnectionParams();
    if (m_connType == ConnTCPIP)
        return false; // the raw TCP link carries no requests

    try {
        return m_connType == ConnWebServer ? connectWebServer() : connectSerialOrModem();
    } catch (const std::exception &e) {
        ErrorTrap::report(m_program, 5, QString::fromLocal8Bit(e.what()));
        log(QStringLiteral("Error connecting 5_%1").arg(korvo::source_location::current().line()));
        Disconnect();
        ChangeStatus(Disconnected);
        return false;
    }
}

bool Site::connectSerialOrModem()
{
    const qint16 port = m_serial->portNum();
    if (!m_serial->testConnect(port)) {
        m_program.dialogs().message(QStringLiteral("Port # %1 is unavailable or in use.  Make sure the port exists and no "
                                                   "application is using it.")
                                        .arg(port),
                                    QString::fromLatin1(Program::Title), Dialogs::Icon::Information);
        return false;
    }

    ChangeStatus(Connecting);
    m_serial->vqcConnect();
    const bool modem = m_connType == ConnModem;
    if (modem) {
        m_serial->setTimeout(7000);
        dialModem();
    } else {
        m_serial->setTimeout(2000);
    }

    if (IsResponding() != KorvoCmd::Result::Success) {
        if (modem && m_secondsSinceDialling >= ModemDialer::ConnectWaitSeconds)
            log(QStringLiteral("No response received from the modem in 60 seconds."));
        else if (!modem)
            log(QStringLiteral("Unable to communicate on selected COM port.  Check that unit's powered on, serial cable "
                               "type matches jumper settings (jumpers must be in horizontal position).  Check baud rate "
                               "(38400 8-N-1 default)."));
        Disconnect();
        return false;
    }

    // A second ping tells a unit that answers from one that refuses our code.
    if (IsResponding() == KorvoCmd::Result::InvalidPassword) {
        Disconnect();
        return false;
    }
    if (modem) {
        log(QStringLiteral("Initializing data stream.  Please Wait..."));
        modWait::Wait(3000);
        m_serial->ClearBuffer();
        log(QStringLiteral("Finished."));
    }
    DownloadUnitInfo();
    bool connected = true;
    if (!IsFWVerValid()) {
        m_program.dialogs().message(QStringLiteral("Unable to obtain unit information."),
                                    QString::fromLatin1(Program::Title), Dialogs::Icon::Information);
        connected = false;
        Disconnect();
    } else {
        ChangeStatus(Connected);
    }
    SetExpansionPacks();
    return connected;
}

bool Site::connectWebServer()
{
    const SiteRecord &r = record();
    ChangeStatus(Connecting);
    m_inet->setTimeout(5000);
    const QByteArray code = PW2BIN(userAl);
    m_inet->setSIDPW(QString::fromLatin1(code.left(code.indexOf('\0'))));
    m_inet->vqcDownload(r.INET.HostAddress, r.INET.PortNum, WebPages(m_inet->SIDPW()).auth());
    modWait::Wait(100);
    if (!downloadINETData(r.INET.HostAddress, r.INET.PortNum, QLatin1String(WebPages::AuthLevelPage))) {
        validateResponse(QByteArray(1, KorvoCmd::Status::CommandTimeout), QStringLiteral("unable to connect"));
        ChangeStatus(Disconnected);
        return false;
    }
    SetExpansionPacks();
    // The page grants the access level plus one; 0 counts as level 0 too.
    int granted = m_page.number(QStringLiteral("auth"));
    if (granted != 0)
        --granted;
    if (granted != userAl) {
        validateResponse(QByteArray(1, KorvoCmd::Status::InvalidPassword), QString());
        ChangeStatus(Disconnected);
        return false;
    }
    m_inet->vqcConnect();
    m_labelMode = true;
    m_labelRetries = 0;
    ChangeStatus(Connected);
    log(QStringLiteral("Please wait while labels are downloaded..."));
    return true;
}

void Site::dialModem()
{
    ModemDialer dialer(*m_serial);
    connect(&dialer, &ModemDialer::message, this, &Site::log);
    m_secondsSinceDialling = -1;
    if (record().Mdm.PhoneNum.isEmpty()) {
        log(QStringLiteral("No phone number to dial for selected modem connection.  Aborting..."));
        return;
    }
    const QByteArray lastReply = dialer.dial(record().Mdm.Settings, record().Mdm.PhoneNum);
    // The first frame after CONNECT wakes the unit; its answer says nothing yet.
    if (!lastReply.isEmpty())
        cmdKorvo(userAl, KorvoCmd::Ping);
    m_secondsSinceDialling = dialer.secondsSinceDialling();
}

void Site::Disconnect()
{
    m_queue.clear();
    ChangeStatus(Disconnecting);
    const bool serialOpen = (m_connType == ConnSerial || m_connType == ConnModem) && m_serial->isConnected();
    if (serialOpen)
        shutDownSite();
    if (m_connType == ConnModem) {
        m_serial->DirectOutput("ATH0\r");
        m_serial->vqcDisconnect();
        modWait::Wait(3000);
    } else if (m_connType == ConnSerial) {
        m_serial->vqcDisconnect();
    } else if (m_connType == ConnTCPIP) {
        m_tcp->vqcDisconnect();
    } else {
        m_inet->vqcDisconnect();
    }
    ChangeStatus(Disconnected);
}

void Site::DownloadUnitInfo()
{
    const QByteArray version = cmdKorvo(userAl, KorvoCmd::FirmwareVersion);
    if (validateResponse(version, QStringLiteral("download unit fw version")) == KorvoCmd::Result::Success) {
        const FirmwareVersion v = FirmwareVersion::parse(version.mid(1));
        m_hwid = v.hardwareId;
        eeprom().FirmWareVersionMajor = quint8(v.major);
        eeprom().FirmWareVersionMinor = quint8(v.minor);
    }
    if (m_hwid == 0) {
        m_pcbRev = 0;
        const QByteArray rev = cmdKorvo(userAl, KorvoCmd::ReadSpecialChannel,
                                        QByteArray(1, char(KorvoCmd::SpecialBoardRevision)));
        if (validateResponse(rev, QStringLiteral("download unit hw version")) == KorvoCmd::Result::Success
            && rev.size() > 1)
            m_pcbRev = quint8(rev.at(1));
    }
    LoadUnitInformation(m_hwid, m_pcbRev);
    if (userAl == 1) {
        const QByteArray answer = cmdKorvo(userAl, KorvoCmd::ReadRelayRestrictions);
        if (validateResponse(answer, QStringLiteral("read relay restrictions (controller)")) == KorvoCmd::Result::Success) {
            const QByteArray data = answer.mid(1);
            // One byte on the second model; four lower and four raise bytes on the main one.
            if (m_hwid != 0)
                emit hardwareRelayRestrictions(data.left(1) + QByteArray(1, '\0'), 0);
            else
                emit hardwareRelayRestrictions(data.left(4) + data.right(4), 255);
        }
    }
}

void Site::LoadUnitInformation(quint8 hardwareId, quint8 boardRevision)
{
    m_hwid = hardwareId;
    m_pcbRev = boardRevision;
    emit displayRebuildRequested(255);
}

void Site::SetExpansionPacks()
{
    std::optional<quint8> count;
    if (m_offline) {
        count = 3;
    } else if (m_hwid == 0) {
        if (m_connType == ConnWebServer && !m_page.isEmpty()) {
            // The chassis count comes with every page the web server sends.
            count = quint8(m_page.number(QStringLiteral("gr"), CurExpanNum()));
        } else if (IsConnected()) {
            const QByteArray one = EEPROMRead(userAl, 1, addressBytes(17));
            if (one.size() == 1)
                count = quint8(one.at(0));
        } else {
            count = eeprom().ExpansionCount;
        }
    } else if (m_hwid == 8) {
        count = 0;
    }
    if (count && *count != CurExpanNum()) {
        eeprom().ExpansionCount = *count;
        SetConnectionParams();
        emit displayRebuildRequested(255);
    }
}

void Site::SetOfflineMode(bool on)
{
    if (on == m_offline)
        return;
    if (on) {
        m_offlineSavedExpansions = eeprom().ExpansionCount;
        m_offline = true;
        if (IsConnected())
            Disconnect();
    } else {
        m_offline = false;
        eeprom().ExpansionCount = m_offlineSavedExpansions;
    }
    SetExpansionPacks();
}

void Site::reconnectTick()
{
    if (m_program.PopupMenuShowing)
        return;
    if (!record().ForceReconnect) {
        m_tmrSiteReconnect.stop();
        return;
    }
    if (!IsConnected())
        Connect();
}

void Site::syncTimeTick()
{
    if (m_program.PopupMenuShowing)
        return;
    const QDateTime now = m_program.clock().now();
    if (!m_lastClockCheck.isValid() || m_lastClockCheck.secsTo(now) >= ClockCheckEverySeconds) {
        addCommand(QueuedCommand::of(QueuedCommand::ClockCheck));
        m_lastClockCheck = now;
    }
    if (!IsConnected())
        Disconnect();
}
