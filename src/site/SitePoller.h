#pragma once

#include "WebMetersPage.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <optional>

class Program;
class Site;
struct ActiveAlarms;
struct PollAnswer;

// Polls the unit group by group (through the queue, or the web server's meters page) and keeps
// what the answers say: every channel's reading, lamp and relays, the unit's clock, the board's
// temperature and silence sensors, and how many polls in a row went unanswered. It also checks
// the unit's clock against the PC's now and then.
class SitePoller
{
public:
    static constexpr int ChannelCount = 32;
    static constexpr quint8 NoAlarm = 255;

    // The live state of one channel, as the last poll left it.
    struct Channel
    {
        double value = 0;
        QByteArray valueText;
        bool ledOn = false;
        bool raiseOn = false;
        bool lowerOn = false;
        // The kind of alarm the unit's new stack holds for the dial and the lamp.
        quint8 meterAlarmTrigger = NoAlarm;
        quint8 ledAlarmTrigger = NoAlarm;
        // The alarm active right now, as the last active-alarm read said.
        quint8 meterActiveAlarm = NoAlarm;
        quint8 ledActiveAlarm = NoAlarm;
    };

    SitePoller(Site &site, Program &program);
    SitePoller(const SitePoller &) = delete;
    SitePoller &operator=(const SitePoller &) = delete;

    int interval() const { return m_interval; }
    void setInterval(int ms) { m_interval = ms; }
    bool timerActive() const { return m_tmrQueMtrs.isActive(); }
    void startTimer() { m_tmrQueMtrs.start(m_interval); }
    // After a poll: the next one is due an interval after this one was queued, so the time the
    // exchange took does not stretch the interval (an exchange longer than it is followed at once).
    void scheduleNextPoll();
    void stopTimer() { m_tmrQueMtrs.stop(); }
    quint8 pollGroup() const { return m_pollGroup; }
    // A new connection polls group 0 first.
    void restartAtFirstGroup() { m_pollGroup = 0; }
    // Polls this group next, at once, so a relay's new state shows without waiting its turn.
    void pollGroupNext(quint8 group);

    void queueMetersTick();
    // One poll of a group, waiting for its answer.
    void readMeters(int level, quint8 group);
    // The same poll without a nested wait on a serial line; `done` runs once the answer is
    // taken (before this returns on other links). A stopped site never calls `done`.
    void pollGroup(int level, quint8 group, std::function<void()> done);
    bool downloadINETData(const QString &host, qint32 port, const QString &file);
    QByteArray readMeters_INET(quint8 group, quint8 nextGroup);
    const WebMetersPage &lastWebPage() const { return m_page; }
    bool labelMode() const { return m_labelMode; }
    // Whether the last poll brought readings: a web-server page of labels brings lamps and
    // relays only, and the readings shown before stay.
    bool lastPollHeldReadings() const { return m_pollHeldReadings; }
    // A web-server connection first downloads the labels of every group.
    void startLabelDownload();
    // Polls gone unanswered in a row; a lost connection starts counting afresh.
    int timeoutCount() const { return m_timeoutCount; }
    void clearTimeouts() { m_timeoutCount = 0; }

    const Channel &channel(int c) const { return m_channels.at(size_t(c)); }

    enum Instrument { Dial, Lamp };
    // The alarm kind a channel's dial or lamp shows as raised; channels beyond the unit's are ignored.
    void setTrigger(int channel, Instrument instrument, int kind);
    void clearTriggers(quint8 group);
    void setActiveAlarms(quint8 group, const ActiveAlarms &active);

    // An answer came (the unresponsive count starts again), or none came.
    void pollAnswered();
    void pollFailed();
    quint8 lastAlarmCounter() const { return m_lastAlarmCounter; }

    QString unitDateTime() const { return m_unitDateTime; }
    QString unitTimeLabel() const { return m_lblKorvoTime; }
    void showUnitTimeUnknown();
    bool syncTimerActive() const { return m_tmrSyncTime.isActive(); }
    void startClockSync(int intervalMs);
    void resumeClockSync() { m_tmrSyncTime.start(); }
    void stopClockSync() { m_tmrSyncTime.stop(); }
    void clockCheck();
    void syncTimeTick();

    QString temperatureLabel() const { return m_temperatureLabel; }
    void showTemperature(const QByteArray &text);
    std::optional<bool> silence() const { return m_silence; }
    QString silenceText() const;
    void showSilence(bool silence);
    double GetTemperatureValue() const;
    QString GetTemperatureUnit() const;
    bool GetSilenceValue() const;

private:
    QByteArray webMetersAnswer(quint8 group);
    // Takes the answer of a poll of the group (named as the poll: the error log names it so).
    void readMeters(quint8 group, const QByteArray &answer);
    void applyWebLabels(int group, const QList<WebMetersPage::Channel> &channels);
    void applyPoll(quint8 group, const PollAnswer &answer);
    void showUnitTime(const QString &dateTime);

    Site &m_site;
    Program &m_program;
    QTimer m_tmrQueMtrs;
    int m_interval = 500;
    QElapsedTimer m_sincePollQueued;
    QTimer m_tmrSyncTime;
    WebMetersPage m_page;
    bool m_labelMode = false;
    quint8 m_labelRetries = 0;
    int m_webGroup = -1;
    bool m_pollHeldReadings = false;
    quint8 m_pollGroup = 0;
    quint8 m_specialPollCount = 0;
    int m_timeoutCount = 0;
    quint8 m_lastAlarmCounter = 0;
    QByteArray m_unitClockText;
    QString m_unitDateTime;
    QString m_lblKorvoTime = QStringLiteral("Unit's Date/Time: Not Connected");
    QDateTime m_lastClockCheck;
    QString m_temperatureLabel;
    std::optional<bool> m_silence;
    std::array<Channel, ChannelCount> m_channels{};
};
