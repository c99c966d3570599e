// Site: polling the unit group by group and keeping what the answers say.

#include "Site.h"

#include "Clock.h"
#include "DebugTrace.h"
#include "ErrorTrap.h"
#include "IvqINETComm.h"
#include "LinkError.h"
#include "WebPages.h"
#include "modWait.h"
#include "KorvoCommands.h"
#include "PollAnswer.h"
#include "Program.h"
#include "UnitClock.h"

#include <cmath>

void Site::queueMetersTick()
{
    // Unlike the poller's version, a stopped site is not checked here. Only a popup menu skips the
    // tick.
    if (m_program.PopupMenuShowing)
        return;
    m_tmrQueMtrs.stop();
    if (!IsConnected()) {
        // The line went away under a connected site (an unplugged adapter): nothing would
        // restart its polling or its clock check, so it is a lost connection like any other.
        if (m_connectionStatus == QLatin1String("Connect"))
            connectionDropped();
        return;
    }
    addCommand(QueuedCommand::of(QueuedCommand::Poll, QByteArray(1, char(m_pollGroup))));

    // The board's temperature and silence sensors are read every tenth poll of group 0.
    if (m_hwid == 0 && m_pcbRev == 1) {
        if (m_specialPollCount < 10 || m_pollGroup != 0) {
            ++m_specialPollCount;
        } else {
            if (record().onBoardTemperatureOn)
                addCommand(QueuedCommand::of(QueuedCommand::SpecialChannel, QByteArray(1, char(KorvoCmd::SpecialTemperature))));
            if (record().onBoardSilOn)
                addCommand(QueuedCommand::of(QueuedCommand::SpecialChannel, QByteArray(1, char(KorvoCmd::SpecialSilence))));
            m_specialPollCount = 0;
        }
    }
    m_pollGroup = m_pollGroup >= CurExpanNum() ? 0 : quint8(m_pollGroup + 1);
}

void Site::readMeters(int level, quint8 group)
{
    // The poll runs and is judged here in one call, waiting for the answer on every link.
    QByteArray answer;
    m_webGroup = -1;
    if (m_connType == ConnWebServer) {
        const SiteRecord &r = record();
        if (downloadINETData(r.INET.HostAddress, r.INET.PortNum, QLatin1String(WebPages::MetersPage)))
            answer = readMeters_INET(group, m_pollGroup);
    } else {
        answer = cmdKorvo(level, KorvoCmd::ReadMeters, QByteArray(1, char(group)));
    }
    const quint8 code = validateResponse(answer, QStringLiteral("read meters group %1").arg(group));
    if (code == KorvoCmd::Result::NoAnswer) {
        pollFailed();
        return;
    }
    if (code != KorvoCmd::Result::Success) {
        // A web server that rejects the data needs a moment before the next page.
        if (code == KorvoCmd::Result::InvalidData && m_connType == ConnWebServer)
            modWait::Wait(5000);
        return;
    }

    // An answered poll clears the timeout count, and the status is refreshed only if there was a
    // count to clear.
    if (m_timeoutCount != 0) {
        m_timeoutCount = 0;
        ChangeStatus(RefreshTimeouts);
    }
    m_program.PrintMsg(QString(), QString());
    const auto parsed = PollAnswer::parse(answer.mid(1), m_hwid);
    if (!parsed) {
        ErrorTrap::report(m_program, 513, QStringLiteral("Custom: corrupted data packet/bad link"));
        return;
    }
    applyPoll(m_webGroup >= 0 ? quint8(m_webGroup) : group, *parsed);
}

bool Site::downloadINETData(const QString &host, qint32 port, const QString &file)
{
    m_page.load(m_inet->vqcDownload(host, port, file));
    return !m_page.isEmpty();
}

QByteArray Site::readMeters_INET(quint8 group, quint8 nextGroup)
{
    if (m_page.isEmpty())
        return QByteArray::number(group);

    const SiteRecord &r = record();
    int current = WebMetersPage::NotReady;
    // Up to 26 attempts 200 ms apart, about 5.2 seconds. A stopped site does not cut this loop
    // short.
    for (int attempt = 0; attempt < 26; ++attempt) {
        modWait::Wait(200);
        current = m_page.currentGroup(m_labelMode);
        if (m_labelMode)
            ++m_labelRetries;
        if (current != WebMetersPage::NotReady)
            break;
        downloadINETData(r.INET.HostAddress, r.INET.PortNum, QLatin1String(WebPages::MetersPage));
    }
    m_webGroup = current >= 0 && current < 4 ? current : -1;

    const QList<WebMetersPage::Channel> channels = m_page.channels();
    if (m_webGroup >= 0 && m_labelMode)
        applyWebLabels(m_webGroup, channels);
    emit webRelayRestrictions(m_webGroup, m_page.text(QStringLiteral("lrest")), m_page.text(QStringLiteral("rrest")));

    const QByteArray answer =
        m_page.toPollAnswer(m_program.clock().now().toString(QStringLiteral("HH:mm:ss MM/dd/yy")).toLatin1());

    const WebPages pages(m_inet->SIDPW());
    try {
        m_inet->HTTPReq_GET(r.INET.HostAddress, r.INET.PortNum,
                            m_labelMode ? pages.labels(nextGroup) : pages.meters(nextGroup), true);
    } catch (const LinkError &e) {
        log(QStringLiteral("Download from ") + r.INET.HostAddress + QStringLiteral(" failed: ") + e.description());
    }

    if (m_labelMode) {
        log(m_webGroup <= 0 ? QStringLiteral("Downloaded labels from the unit")
                            : QStringLiteral("Downloaded labels from QD-8 #%1").arg(m_webGroup));
        // Label mode ends after more than 3 retries, or once the retries pass the page's expcnt
        // value.
        if (m_labelRetries > 3 || m_labelRetries > m_page.number(QStringLiteral("expcnt"))) {
            m_labelMode = false;
            m_labelRetries = 0;
        }
    }
    return answer;
}

void Site::applyWebLabels(int group, const QList<WebMetersPage::Channel> &channels)
{
    // The labels go to the SEEPROM image at this site's index in the program's list.
    SEEPromImage &labels = m_program.seepromImages.at(size_t(m_siteIndex));
    for (int i = 0; i < channels.size(); ++i) {
        const size_t c = size_t(group * 8 + i);
        const WebMetersPage::Channel &ch = channels[i];
        labels.MeterLabels[c] = ch.name;
        labels.MeterUnitLabels[c] = ch.unit;
        labels.StatusLabels[c] = ch.stat;
        labels.RaiseRelayLabels[c] = ch.raise;
        labels.LowerRelayLabels[c] = ch.lower;
    }
    emit displayRebuildRequested(group);
}

void Site::applyPoll(quint8 group, const PollAnswer &answer)
{
    for (int i = 0; i < PollAnswer::ChannelsPerGroup; ++i) {
        const int c = group * PollAnswer::ChannelsPerGroup + i;
        if (c >= ChannelCount)
            break;
        Channel &ch = m_channels[size_t(c)];
        // Every poll overwrites every channel's reading, whatever the page held.
        const QByteArray text = answer.readings.value(i).trimmed();
        const double value = text.toDouble();
        // The 0.0001 keeps an old value of zero from dividing by zero. Going from 10 to 14 is a
        // 40% change.
        if (m_program.debugMode && std::abs(value - ch.value) / (ch.value + 0.0001) * 100 > 30)
            m_program.PrintDbg(QStringLiteral("Change over 30% on channel %1.  From %2 to %3").arg(c).arg(ch.value).arg(value),
                               DebugTrace::Custom);
        ch.value = value;
        ch.valueText = text;
        ch.ledOn = answer.leds & (1 << i);
        ch.lowerOn = answer.lowerRelays & (1 << i);
        ch.raiseOn = answer.raiseRelays & (1 << i);
    }
    // Only hardware id 8 takes the poll's temperature text.
    if (m_hwid == 8)
        showTemperature(answer.temperature);

    m_unitClockText = answer.clock.isEmpty()
                          ? m_program.clock().now().toString(QStringLiteral("HH:mm:ss MM/dd/yy")).toLatin1()
                          : answer.clock;
    const auto when = UnitClock::parse(m_unitClockText);
    m_unitDateTime = when ? UnitClock::display(*when) : QString::fromLatin1(m_unitClockText);
    m_lblKorvoTime = QStringLiteral("Unit's Date/Time: ") + m_unitDateTime;
    emit channelsUpdated(group);

    // A changed counter clears this group's dial and lamp triggers. A counter of 0 also sets the
    // tab picture to "green".
    if (answer.alarmCounter != m_lastAlarmCounter) {
        for (int i = 0; i < PollAnswer::ChannelsPerGroup && group * 8 + i < ChannelCount; ++i) {
            m_channels[size_t(group * 8 + i)].meterAlarmTrigger = NoAlarm;
            m_channels[size_t(group * 8 + i)].ledAlarmTrigger = NoAlarm;
        }
        m_lastAlarmCounter = answer.alarmCounter;
        if (answer.alarmCounter == 0)
            m_tabPicture = QStringLiteral("green");
        emit alarmCounterChanged(answer.alarmCounter);
    }

    if (answer.logNow())
        emit logNowRequested();
    if (answer.hardwareError()) {
        log(QStringLiteral("Hardware error detected.  Downloading HW error log and appending to local error log."));
        // The error log is queued with the tag "SAVE".
        addCommand(QueuedCommand::of(QueuedCommand::HardwareErrorLog, QByteArray(), QStringLiteral("SAVE")));
    }
    if (answer.memoryChanged())
        ProcessMemChange((answer.changedHigh & 0x80) != 0, quint8(answer.changedHigh & 0x7F), answer.changedLow);
    emit statusChanged();
}

void Site::pollFailed()
{
    ++m_timeoutCount;
    ChangeStatus(RefreshTimeouts);
    if (m_timeoutCount <= 2)
        return;
    // Here any ping result other than NoAnswer counts as the unit being there.
    if (IsResponding() != KorvoCmd::Result::NoAnswer) {
        m_timeoutCount = 0;
        ChangeStatus(RefreshTimeouts);
        return;
    }
    connectionDropped();
}

// Tells the user and listeners, closes the line and starts the timeout count afresh. A reconnect
// is scheduled only when the record asks for one.
void Site::connectionDropped()
{
    m_program.PrintMsg(siteLabel(), QStringLiteral("Connection lost on site ") + siteLabel());
    emit connectionLost();
    Disconnect();
    m_timeoutCount = 0;
    if (record().ForceReconnect) {
        log(QStringLiteral("Will try to reconnect in 30 seconds..."));
        m_tmrSiteReconnect.start(ReconnectMs);
    }
}

double Site::GetTemperatureValue() const
{
    // A label such as "23.5 C" gives 23.5. Labels shorter than two characters give 0.
    if ((m_pcbRev == 1 || m_hwid == 8) && m_temperatureLabel.size() >= 2)
        return m_temperatureLabel.left(m_temperatureLabel.size() - 1).trimmed().toDouble();
    return 0;
}

QString Site::GetTemperatureUnit() const
{
    if ((m_pcbRev == 1 || m_hwid == 8) && m_temperatureLabel.size() >= 2)
        return m_temperatureLabel.right(1);
    return QString();
}

bool Site::GetSilenceValue() const
{
    // True only on PCB revision 1, and only while the silence colour is "red".
    return m_pcbRev == 1 && m_silenceColor == QLatin1String("red");
}
