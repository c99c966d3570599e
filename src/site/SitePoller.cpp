// Polling the unit group by group and keeping what the answers say.

#include "SitePoller.h"

#include "AlarmStack.h"
#include "Clock.h"
#include "DebugTrace.h"
#include "EEPromImage.h"
#include "ErrorTrap.h"
#include "IvqINETComm.h"
#include "KorvoCommands.h"
#include "LinkError.h"
#include "PollAnswer.h"
#include "Program.h"
#include "Site.h"
#include "UnitClock.h"
#include "UnitKind.h"
#include "WebPages.h"
#include "modBinaryUtils.h"
#include "modWait.h"

#include <cmath>

// The timers are connected with the site as context, so their ticks stop once the site object is
// destroyed.
SitePoller::SitePoller(Site &site, Program &program) : m_site(site), m_program(program)
{
    m_tmrSyncTime.setInterval(Site::SyncTimeMs);
    QObject::connect(&m_tmrQueMtrs, &QTimer::timeout, &site, [this] { queueMetersTick(); });
    QObject::connect(&m_tmrSyncTime, &QTimer::timeout, &site, [this] { syncTimeTick(); });
}

void SitePoller::pollGroupNext(quint8 group)
{
    m_pollGroup = group;
    startTimer();
}

// If no poll has been queued yet, a full interval is waited. Otherwise only what is left of the
// interval is waited, never less than zero. With an interval of 500 ms, 180 ms elapsed leaves 320
// ms, and 700 ms elapsed fires at once.
void SitePoller::scheduleNextPoll()
{
    if (!m_sincePollQueued.isValid()) {
        startTimer();
        return;
    }
    m_tmrQueMtrs.start(int(std::max<qint64>(0, m_interval - m_sincePollQueued.elapsed())));
}

void SitePoller::startLabelDownload()
{
    // Retries count from zero. readMeters_INET ends label mode once enough pages have come.
    m_labelMode = true;
    m_labelRetries = 0;
}

void SitePoller::showUnitTime(const QString &dateTime)
{
    m_lblKorvoTime = QStringLiteral("Unit's Date/Time: ") + dateTime;
}

void SitePoller::showUnitTimeUnknown()
{
    m_lblKorvoTime = QStringLiteral("Unit's Date/Time: Not Connected");
}

void SitePoller::startClockSync(int intervalMs)
{
    m_tmrSyncTime.setInterval(intervalMs);
    m_tmrSyncTime.start();
}

QString SitePoller::silenceText() const
{
    // Empty until a silence reading has arrived.
    if (!m_silence)
        return QString();
    return *m_silence ? QStringLiteral("Silence Detected") : QStringLiteral("Audio Present");
}

void SitePoller::showSilence(bool silence)
{
    m_silence = silence;
    emit m_site.statusChanged();
}

// A tick during a popup menu, or on a stopped site, is skipped and leaves the timer running.
void SitePoller::queueMetersTick()
{
    if (m_program.PopupMenuShowing || m_site.stopped())
        return;
    // The timer is stopped and not restarted here, so the next tick comes only from
    // scheduleNextPoll or startTimer.
    m_tmrQueMtrs.stop();
    if (!m_site.IsConnected()) {
        // The line went away under a connected site (an unplugged adapter): nothing would
        // restart its polling or its clock check, so it is a lost connection like any other.
        if (m_site.connectionState() == ConnectionState::Connected)
            m_site.connection().connectionDropped();
        return;
    }
    m_site.addCommand(QueuedCommand::of(QueuedCommand::Poll, QByteArray(1, char(m_pollGroup))));
    // Marks when the poll was queued, so scheduleNextPoll can measure the interval from this
    // moment.
    m_sincePollQueued.start();

    // The board's temperature and silence sensors are read every tenth poll of group 0.
    if (UnitKind::isKorvo(m_site.GetHWID()) && m_site.GetPCBRev() == 1) {
        // The counter rises on each poll while it is under 10, and on every poll of another group.
        // The reads are queued on the first poll of group 0 that finds the count at 10 or more.
        // With group 0 alone, polls one to ten raise the count from 0 to 10, and poll eleven
        // queues the reads and resets the count.
        if (m_specialPollCount < 10 || m_pollGroup != 0) {
            ++m_specialPollCount;
        } else {
            if (m_site.record().onBoardTemperatureOn)
                m_site.addCommand(QueuedCommand::of(QueuedCommand::SpecialChannel, QByteArray(1, char(KorvoCmd::SpecialTemperature))));
            if (m_site.record().onBoardSilOn)
                m_site.addCommand(QueuedCommand::of(QueuedCommand::SpecialChannel, QByteArray(1, char(KorvoCmd::SpecialSilence))));
            m_specialPollCount = 0;
        }
    }
    // Groups run from 0 through CurExpanNum() inclusive and then wrap. With 2 expansions the order
    // is 0, 1, 2, 0.
    m_pollGroup = m_pollGroup >= m_site.CurExpanNum() ? 0 : quint8(m_pollGroup + 1);
}

void SitePoller::readMeters(int level, quint8 group)
{
    // The web server's group is cleared before each poll, so a page from an earlier poll cannot
    // redirect this one. A serial answer always counts as holding readings, while a web page
    // decides this itself inside readMeters_INET.
    m_webGroup = -1;
    m_pollHeldReadings = m_site.connectionType() != Site::ConnWebServer;
    readMeters(group, m_site.connectionType() == Site::ConnWebServer
                                ? webMetersAnswer(group)
                                : m_site.cmdKorvo(level, KorvoCmd::ReadMeters, QByteArray(1, char(group))));
}

// On a web server the poll runs to the end here, and `done` is called before returning unless the
// site was stopped. On other links the exchange starts and this returns at once. The answer is
// then handled inside ErrorTrap::guard, and `done` is called after that.
void SitePoller::pollGroup(int level, quint8 group, std::function<void()> done)
{
    if (m_site.connectionType() == Site::ConnWebServer) {
        readMeters(level, group);
        if (!m_site.stopped())
            done();
        return;
    }
    m_webGroup = -1;
    m_pollHeldReadings = true;
    m_site.exchange().beginKorvo(level, KorvoCmd::ReadMeters, QByteArray(1, char(group)),
                                 [this, group, done](const QByteArray &answer) {
                                     ErrorTrap::guard(m_program, [&] { readMeters(group, answer); });
                                     done();
                                 });
}

QByteArray SitePoller::webMetersAnswer(quint8 group)
{
    const SiteRecord &r = m_site.record();
    // An empty page gives an empty answer, and readMeters then judges that answer like any other.
    if (downloadINETData(r.INET.HostAddress, r.INET.PortNum, QLatin1String(WebPages::MetersPage)))
        return readMeters_INET(group, m_pollGroup);
    return QByteArray();
}

void SitePoller::readMeters(quint8 group, const QByteArray &answer)
{
    // A site stopped during the exchange keeps nothing of it.
    if (m_site.stopped())
        return;
    const quint8 code = m_site.validateResponse(answer, QStringLiteral("read meters group %1").arg(group));
    // Only a missing answer counts toward a lost connection. Other error codes leave the timeout
    // count as it is.
    if (code == KorvoCmd::Result::NoAnswer) {
        pollFailed();
        return;
    }
    if (code != KorvoCmd::Result::Success) {
        // A web server that rejects the data needs a moment before the next page.
        if (code == KorvoCmd::Result::InvalidData && m_site.connectionType() == Site::ConnWebServer)
            modWait::Wait(5000);
        return;
    }

    pollAnswered();
    // The first byte is the result code, so parsing starts after it.
    const auto parsed = PollAnswer::parse(answer.mid(1), m_site.GetHWID());
    if (!parsed) {
        ErrorTrap::report(m_program, 513, QStringLiteral("Custom: corrupted data packet/bad link"));
        return;
    }
    // A group reported by the web page overrides the requested one, because the page shows
    // whichever group the server last switched to.
    applyPoll(m_webGroup >= 0 ? quint8(m_webGroup) : group, *parsed);
}

bool SitePoller::downloadINETData(const QString &host, qint32 port, const QString &file)
{
    // The page is replaced even when the download brings nothing. Success means the new page is
    // not empty.
    m_page.load(m_site.exchange().web().vqcDownload(host, port, file));
    return !m_page.isEmpty();
}

QByteArray SitePoller::readMeters_INET(quint8 group, quint8 nextGroup)
{
    // An empty page gives back the group number as text, for example "2", instead of a page-based
    // answer.
    if (m_page.isEmpty())
        return QByteArray::number(group);

    const SiteRecord &r = m_site.record();
    int current = WebMetersPage::NotReady;
    // The page is re-read up to 26 times, 200 ms apart, which is about 5.2 seconds, while it
    // reports no group yet. In label mode every attempt counts as a retry, not only every page.
    for (int attempt = 0; attempt < 26; ++attempt) {
        modWait::Wait(200);
        if (m_site.stopped())
            return QByteArray();
        current = m_page.currentGroup(m_labelMode);
        if (m_labelMode)
            ++m_labelRetries;
        if (current != WebMetersPage::NotReady)
            break;
        downloadINETData(r.INET.HostAddress, r.INET.PortNum, QLatin1String(WebPages::MetersPage));
    }
    // Only groups 0 to 3 are kept. Any other value falls back to the requested group in
    // readMeters.
    m_webGroup = current >= 0 && current < 4 ? current : -1;
    m_pollHeldReadings = m_page.holdsReadings();

    const QList<WebMetersPage::Channel> channels = m_page.channels();
    if (m_webGroup >= 0 && m_labelMode)
        applyWebLabels(m_webGroup, channels);
    emit m_site.webRelayRestrictions(m_webGroup, m_page.text(QStringLiteral("lrest")), m_page.text(QStringLiteral("rrest")));

    const QByteArray answer =
        m_page.toPollAnswer(m_program.clock().now().toString(QStringLiteral("HH:mm:ss MM/dd/yy")).toLatin1());

    // Asks the server for the next group's page, labels or meters, so the following download shows
    // it. A failed request is only logged, and the answer built from this page is still returned.
    const WebPages pages(m_site.exchange().web().SIDPW());
    try {
        m_site.exchange().web().HTTPReq_GET(r.INET.HostAddress, r.INET.PortNum,
                            m_labelMode ? pages.labels(nextGroup) : pages.meters(nextGroup), true);
    } catch (const LinkError &e) {
        m_site.log(QStringLiteral("Download from ") + r.INET.HostAddress + QStringLiteral(" failed: ") + e.description());
    }

    if (m_labelMode) {
        m_site.log(m_webGroup <= 0 ? QStringLiteral("Downloaded labels from the unit")
                            : QStringLiteral("Downloaded labels from QD-8 #%1").arg(m_webGroup));
        // Label mode ends after more than 3 retries, or once the retries pass the page's expcnt
        // value. For example, with expcnt 1, the second retry ends it.
        if (m_labelRetries > 3 || m_labelRetries > m_page.number(QStringLiteral("expcnt"))) {
            m_labelMode = false;
            m_labelRetries = 0;
        }
    }
    return answer;
}

void SitePoller::applyWebLabels(int group, const QList<WebMetersPage::Channel> &channels)
{
    SEEPromImage &labels = m_site.seeprom();
    for (int i = 0; i < channels.size(); ++i) {
        // Channel i of group g goes to label slot g * 8 + i. Group 2, channel 3 lands in slot 19.
        const size_t c = size_t(group * 8 + i);
        const WebMetersPage::Channel &ch = channels[i];
        labels.MeterLabels[c] = ch.name;
        labels.MeterUnitLabels[c] = ch.unit;
        labels.StatusLabels[c] = ch.stat;
        labels.RaiseRelayLabels[c] = ch.raise;
        labels.LowerRelayLabels[c] = ch.lower;
    }
    emit m_site.displayRebuildRequested(group);
}

void SitePoller::applyPoll(quint8 group, const PollAnswer &answer)
{
    for (int i = 0; i < PollAnswer::ChannelsPerGroup; ++i) {
        // Bit i of the lamp and relay masks belongs to channel group * ChannelsPerGroup + i.
        // Channels past ChannelCount are dropped.
        const int c = group * PollAnswer::ChannelsPerGroup + i;
        if (c >= ChannelCount)
            break;
        Channel &ch = m_channels[size_t(c)];
        // Readings change only when the poll held them. Lamps and relays change on every poll.
        if (m_pollHeldReadings) {
            const QByteArray text = answer.readings.value(i).trimmed();
            const double value = text.toDouble();
            // The change is measured against the old value, with 0.0001 added so that an old value
            // of zero does not divide by zero. Going from 10 to 14 is 40%, which is logged in
            // debug mode.
            if (m_program.debugMode && std::abs(value - ch.value) / (ch.value + 0.0001) * 100 > 30)
                m_program.PrintDbg(
                    QStringLiteral("Change over 30% on channel %1.  From %2 to %3").arg(c).arg(ch.value).arg(value),
                    DebugTrace::Custom);
            ch.value = value;
            ch.valueText = text;
        }
        ch.ledOn = answer.leds & (1 << i);
        ch.lowerOn = answer.lowerRelays & (1 << i);
        ch.raiseOn = answer.raiseRelays & (1 << i);
    }
    if (UnitKind::isLM6(m_site.GetHWID()))
        showTemperature(answer.temperature);

    // Without a clock from the unit, the PC's time is used in the same text format. A clock that
    // cannot be parsed is shown as it came.
    m_unitClockText = answer.clock.isEmpty()
                          ? m_program.clock().now().toString(QStringLiteral("HH:mm:ss MM/dd/yy")).toLatin1()
                          : answer.clock;
    const auto when = UnitClock::parse(m_unitClockText);
    m_unitDateTime = when ? UnitClock::display(*when) : QString::fromLatin1(m_unitClockText);
    showUnitTime(m_unitDateTime);
    emit m_site.channelsUpdated(group);

    // The alarm stack is told only when the counter differs from the last poll's value.
    if (answer.alarmCounter != m_lastAlarmCounter) {
        m_lastAlarmCounter = answer.alarmCounter;
        m_site.alarms().counterChanged(group, answer.alarmCounter);
    }

    if (answer.logNow())
        emit m_site.logNowRequested();
    if (answer.hardwareError()) {
        m_site.log(QStringLiteral("Hardware error detected.  Downloading HW error log and appending to local error log."));
        m_site.addCommand(
            QueuedCommand::of(QueuedCommand::HardwareErrorLog).withPurpose(QueuedCommand::Purpose::SaveErrorLog));
    }
    // The top bit of the high byte selects serial EEPROM, and the remaining 7 bits are the high
    // half of the address.
    if (answer.memoryChanged())
        m_site.ProcessMemChange((answer.changedHigh & 0x80) != 0, quint8(answer.changedHigh & 0x7F), answer.changedLow);
    emit m_site.statusChanged();
}

void SitePoller::setTrigger(int channel, Instrument instrument, int kind)
{
    if (channel < 0 || channel >= ChannelCount)
        return;
    Channel &ch = m_channels[size_t(channel)];
    (instrument == Dial ? ch.meterAlarmTrigger : ch.ledAlarmTrigger) = quint8(kind);
}

void SitePoller::clearTriggers(quint8 group)
{
    // Group g covers channels g * 8 onward, stopping at ChannelCount.
    for (int c = group * 8; c < group * 8 + PollAnswer::ChannelsPerGroup && c < ChannelCount; ++c) {
        m_channels[size_t(c)].meterAlarmTrigger = NoAlarm;
        m_channels[size_t(c)].ledAlarmTrigger = NoAlarm;
    }
}

void SitePoller::setActiveAlarms(quint8 group, const ActiveAlarms &active)
{
    for (int b = 0; b < PollAnswer::ChannelsPerGroup && group * 8 + b < ChannelCount; ++b) {
        Channel &ch = m_channels[size_t(group * 8 + b)];
        ch.meterActiveAlarm = quint8(active.meter[size_t(b)]);
        ch.ledActiveAlarm = quint8(active.status[size_t(b)]);
    }
}

void SitePoller::pollAnswered()
{
    // The status is refreshed only when a count was being shown, so a steady run of answers does
    // not refresh it on every poll.
    if (m_timeoutCount != 0) {
        m_timeoutCount = 0;
        m_site.ChangeStatus(Site::RefreshTimeouts);
    }
    m_program.PrintMsg(QString(), QString());
}

void SitePoller::pollFailed()
{
    // The first two missed polls are only counted. From the third on, a ping decides what happens.
    ++m_timeoutCount;
    m_site.ChangeStatus(Site::RefreshTimeouts);
    if (m_timeoutCount <= 2)
        return;
    const quint8 ping = m_site.IsResponding();
    // A site stopped during the ping keeps its count and stays connected.
    if (m_site.stopped())
        return;
    // Bytes that are no answer of the unit's (a modem that lost its carrier echoes the frames
    // it is sent) do not show that the unit is there.
    if (ping != KorvoCmd::Result::NoAnswer && ping != KorvoCmd::Result::UnknownAnswer) {
        m_timeoutCount = 0;
        m_site.ChangeStatus(Site::RefreshTimeouts);
        return;
    }
    m_site.connection().connectionDropped();
}

// A label such as "23.5 C" gives 23.5: everything but the last character, trimmed. Labels shorter
// than two characters give 0.
double SitePoller::GetTemperatureValue() const
{
    if ((m_site.GetPCBRev() == 1 || UnitKind::isLM6(m_site.GetHWID())) && m_temperatureLabel.size() >= 2)
        return m_temperatureLabel.left(m_temperatureLabel.size() - 1).trimmed().toDouble();
    return 0;
}

QString SitePoller::GetTemperatureUnit() const
{
    // The last character of the label, such as "C" or "F".
    if ((m_site.GetPCBRev() == 1 || UnitKind::isLM6(m_site.GetHWID())) && m_temperatureLabel.size() >= 2)
        return m_temperatureLabel.right(1);
    return QString();
}

bool SitePoller::GetSilenceValue() const
{
    // False until a silence reading has arrived.
    return m_site.GetPCBRev() == 1 && m_silence.value_or(false);
}

void SitePoller::clockCheck()
{
    const auto check = UnitClock::check(m_unitClockText, m_program.clock().now());
    // When the unit's clock text cannot be checked, it is shown raw and nothing else changes.
    if (!check) {
        m_unitDateTime = QString::fromLatin1(m_unitClockText);
        showUnitTime(m_unitDateTime);
        emit m_site.statusChanged();
        return;
    }
    // When the unit is behind and syncing is enabled, SetTime is queued with the PC's seconds and
    // minutes but the unit's own hour, so the unit's hour stays as it is. The sync timer stops
    // while the unit is behind, and runs on otherwise.
    if (check->behind) {
        if (m_site.record().DoSyncClock) {
            const QTime pc = m_program.clock().now().time();
            QByteArray data;
            data.append(char(pc.second())).append(char(pc.minute())).append(char(check->unitTime.time().hour()));
            m_site.addCommand(QueuedCommand::of(QueuedCommand::SetTime, data));
            m_lblKorvoTime = QStringLiteral("Unit's Date/Time: Syncronizing...");
        }
        m_tmrSyncTime.stop();
    } else {
        m_tmrSyncTime.start();
    }
    m_unitDateTime = UnitClock::display(check->unitTime);
    showUnitTime(m_unitDateTime);
    emit m_site.statusChanged();
}

void SitePoller::showTemperature(const QByteArray &text)
{
    bool ok = false;
    // Text that does not parse as a number leaves the label and the memory bit as they were.
    double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return;
    // Readings of 1000 and more are Fahrenheit with 1000 added; smaller ones are Celsius.
    const bool fahrenheit = value >= 1000;
    if (fahrenheit)
        value -= 1000;
    // Bit 6 is set for Celsius and cleared for Fahrenheit. For example, 1072.5 becomes "72.5 F"
    // with bit 6 cleared, and 23 becomes "23.0 C" with bit 6 set.
    m_site.eeprom().TemperatureMapData = modBinaryUtils::SetBit(m_site.eeprom().TemperatureMapData, 6, !fahrenheit);
    m_temperatureLabel = QString::number(value, 'f', 1) + (fahrenheit ? QStringLiteral(" F") : QStringLiteral(" C"));
    emit m_site.statusChanged();
}


void SitePoller::syncTimeTick()
{
    if (m_program.PopupMenuShowing || m_site.stopped())
        return;
    const QDateTime now = m_program.clock().now();
    // The first tick checks at once. After that, a clock check is queued at most once every
    // ClockCheckEverySeconds, however short the timer's interval is.
    if (!m_lastClockCheck.isValid() || m_lastClockCheck.secsTo(now) >= Site::ClockCheckEverySeconds) {
        m_site.addCommand(QueuedCommand::of(QueuedCommand::ClockCheck));
        m_lastClockCheck = now;
    }
    // A line found closed here is disconnected, so the site's state follows the line.
    if (!m_site.IsConnected())
        m_site.Disconnect();
}
