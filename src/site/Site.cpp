/*
 * Holds one site's shared data and its parts, and forwards the rest of the program to them. The
 * record and memory images live in a SiteData shared with the program's list. stop() winds down
 * every part in turn and cuts the site's signals. audit() stamps each operator action with the
 * site's label, link and access level before handing it to the program.
 */
#include "Site.h"

#include "EEPromImage.h"
#include "Program.h"
#include "modWait.h"

#include <atomic>

namespace {

// Counts across every site the program makes, so each gets a distinct id; the first is 1. The
// atomic keeps ids distinct even if sites are built on several threads.
SiteId nextSiteId()
{
    static std::atomic<quint32> last{0};
    return SiteId(++last);
}

} // namespace

// Members are built in declaration order, so m_data is set before any part receives *this.
Site::Site(Program &program, int siteIndex, QObject *parent)
    : QObject(parent), m_program(program), m_id(nextSiteId()), m_siteIndex(siteIndex),
      m_data(program.sharedSiteData(siteIndex)), m_exchange(*this, program), m_commands(*this, program),
      m_poller(*this, program), m_connection(*this, program), m_alarms(*this, program)
{
}

Site::~Site() = default;

SiteRecord &Site::record() const
{
    return m_data->record;
}

EEPromImage &Site::eeprom() const
{
    return m_data->eeprom;
}

SEEPromImage &Site::seeprom() const
{
    return m_data->seeprom;
}

QString Site::siteLabel() const
{
    return m_data->seeprom.SiteLabel;
}

QString Site::linkDescription() const
{
    const SiteRecord &r = record();
    // An unknown connection type gives an empty description in the audit entry.
    switch (connectionType()) {
    case ConnSerial:
        return QStringLiteral("serial COM%1").arg(r.Ser.PortNum);
    case ConnModem:
        return QStringLiteral("modem %1 on COM%2").arg(r.Mdm.PhoneNum).arg(r.Mdm.PortNum);
    case ConnTCPIP:
        return QStringLiteral("TCP %1:%2").arg(r.TI.HostAddress).arg(r.TI.PortNum);
    case ConnWebServer:
        return QStringLiteral("web %1:%2").arg(r.INET.HostAddress).arg(r.INET.PortNum);
    default:
        return QString();
    }
}

void Site::audit(const QString &action, const QString &parameters, const QString &result, const QDateTime &at)
{
    AuditEntry entry;
    entry.at = at;
    entry.level = m_accessLevel;
    entry.site = siteLabel();
    entry.link = linkDescription();
    entry.action = action;
    entry.parameters = parameters;
    entry.result = result;
    m_program.audit(entry);
}

void Site::log(const QString &text)
{
    m_program.PrintMsg(siteLabel(), text);
}

// Timers stop first so no tick runs between the queue being emptied and it being marked stopped.
// Reconnecting ends, and the running exchange is dropped so a wait further up the stack finds
// nothing to finish.
void Site::stop()
{
    m_stopped = true;
    m_commands.stopTimer();
    m_commands.clear();
    m_commands.setStopped(true);
    m_poller.stopTimer();
    m_poller.stopClockSync();
    m_connection.stopReconnecting();
    m_exchange.forgetRunningExchange();
    // Whatever the site still does on its way out reaches no view: the views go with it.
    disconnect(this, nullptr, nullptr, nullptr);
}

void Site::shutDownSite()
{
    m_commands.setStopped(true);
    modWait::Wait(250);
}

void Site::pauseTimers()
{
    m_commands.stopTimer();
    m_poller.stopTimer();
}

void Site::resumePolling()
{
    // A disconnected site stays quiet; its poll timer starts again only once it is connected.
    if (connectionState() == ConnectionState::Connected)
        m_poller.startTimer();
}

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
    // Web server sites count as valid even at version 0.0; other sites need a nonzero major or
    // minor version.
    return connectionType() == ConnWebServer || GetFWVerMajor() != 0 || GetFWVerMinor() != 0;
}

quint8 Site::CurExpanNum() const
{
    return eeprom().ExpansionCount;
}

void Site::setDrawEnableAll(bool on)
{
    // Rebuilding the connection parameters is skipped when the setting does not change.
    if (m_drawEnabled == on)
        return;
    m_drawEnabled = on;
    SetConnectionParams();
}


bool Site::triggerIs(int channel, bool lamp, int kind) const
{
    // Channels count from 1 here but from 0 in the poller; 0 or anything above ChannelCount gives
    // false.
    if (channel < 1 || channel > ChannelCount)
        return false;
    const Channel &ch = m_poller.channel(channel - 1);
    return (lamp ? ch.ledAlarmTrigger : ch.meterAlarmTrigger) == kind;
}
