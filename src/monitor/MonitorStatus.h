#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <optional>

class AlarmCenter;
class Clock;
class MonitorSites;
class Site;

// Where each site stands, kept in a small file that `korvo-monitor --status` reads while the
// monitor runs. The file is replaced whole on every change of a line, an alarm or an e-mail, and
// every ten seconds (which carries the time of the last poll and shows the monitor is alive),
// never written in place, so a reader never sees half of it.
class MonitorStatus : public QObject
{
    Q_OBJECT
public:
    static constexpr int RefreshMs = 10000;
    // Changes that come close together make one write.
    static constexpr int SettleMs = 200;

    struct SiteLine
    {
        QString label;
        bool connected = false;
        QDateTime since; // of the connection state; invalid: not connected since the start
        QDateTime lastPoll;
        int alarmsWaiting = 0;
        int mailsWaiting = 0;
        int mailsFailed = 0;

        // "<label>: connected since <time>; last poll <time>; alarms waiting N; e-mails waiting N, failed N"
        QString text() const;
    };

    struct Snapshot
    {
        QDateTime written;
        bool running = false;
        QList<SiteLine> sites;
    };

    MonitorStatus(const Clock &clock, MonitorSites &sites, AlarmCenter &alarms, QString path,
                  QObject *parent = nullptr);

    // Follows every site from now on and writes the first status.
    void start();
    // The last write: the monitor has stopped.
    void finish();
    Snapshot snapshot() const;
    QString path() const { return m_path; }

    // The status in a file; nullopt with the reason when there is none or it cannot be read.
    static std::optional<Snapshot> read(const QString &path, QString *problem);

signals:
    // A write failed (once per run of failures): why.
    void writeFailed(const QString &problem);

private:
    struct Track
    {
        bool connected = false;
        QDateTime since;
        QDateTime lastPoll;
        int mailsFailed = 0;
    };
    void follow(int index, Site &site);
    // Brings the site's connection state in line with the site; true when it changed.
    bool syncConnection(int index);
    void changed();
    void write();

    const Clock &m_clock;
    MonitorSites &m_sites;
    AlarmCenter &m_alarms;
    QString m_path;
    QList<Track> m_tracks;
    QTimer m_refresh;
    QTimer m_settle;
    bool m_running = false;
    bool m_failing = false;
};
