#pragma once

#include <QObject>

class Clock;
class HistoryStore;
class Site;

// Writes each poll of the sites it follows into the history store: the eight channels of the
// polled group, with the PC's time and the unit's clock.
class HistoryRecorder : public QObject
{
    Q_OBJECT
public:
    HistoryRecorder(HistoryStore &store, const Clock &clock, QObject *parent = nullptr);

    // Until the site or the recorder goes.
    void follow(Site &site);

    HistoryStore &store() const { return m_store; }

signals:
    // The store took a poll of the site (it may wait in memory while another program holds the
    // database): trends that show it may take it in.
    void recorded(const QString &siteLabel);

private:
    void recordGroup(const Site &site, int group);

    HistoryStore &m_store;
    const Clock &m_clock;
};
