#pragma once

#include "AlarmEmailQueue.h"
#include "OutgoingMail.h"
#include "SiteAlarms.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <optional>

class AlarmMailTracker;
class AlarmSoundPlayer;
class Program;
class SMTPMailer;
class Site;
struct AlarmEntry;
struct SiteRecord;

// What the alarm list needs of the sites window: the sites by id and the one selected, and the
// windows it brings up for an alarm.
class AlarmSites
{
public:
    virtual ~AlarmSites() = default;
    // Null for a site that is gone.
    virtual Site *alarmSite(SiteId id) const = 0;
    // Null when there is no site.
    virtual Site *currentSite() const = 0;
    // Brings an open meter window of the channel to the front; nothing when none is open.
    virtual void focusMeterWindow(Site &site, int channel) = 0;
    // The site's readings go into its data log now.
    virtual void logReadings(Site &site) = 0;
};

// The program's one alarm list: every alarm the sites' units report and every lost line, what
// the alarm window shows of them, their e-mails (dispatched minute by minute and followed until
// the server took them) and their sounds. The alarm window and the viewer show it and call it.
class AlarmCenter : public QObject
{
    Q_OBJECT
public:
    static constexpr int AlarmInterval = 60000; // ms between dispatch ticks
    static constexpr int DisconnectInterval = 1;

    struct Row
    {
        AlarmKey key;
        QString subject;
        QString status;
    };

    AlarmCenter(Program &program, SMTPMailer &mailer, QObject *parent = nullptr);
    ~AlarmCenter() override;

    void setSites(AlarmSites *sites) { m_sites = sites; }
    void setSoundPlayer(AlarmSoundPlayer *player) { m_player = player; }
    // Where bare sound file names are looked for.
    void setSoundFolder(const QString &folder) { m_soundFolder = folder; }
    AlarmMailTracker &mailTracker() { return *m_tracker; }

    // Follows a site's alarm reports, stack reads and lost line.
    void attachSite(Site &site);
    // A site left the sites window: its entries go.
    void siteRemoved(SiteId site);

    const AlarmEmailQueue &queue() const { return m_queue; }
    const QList<Row> &rows() const { return m_rows; }
    // The row's "site-channel-kind" as the alarm window shows it, with the site's place as it is now.
    QString rowLabel(const Row &row) const;
    // The last word of the mailer on an alarm e-mail, with its time.
    const QString &feedbackText() const { return m_feedback; }
    bool dispatchActive() const { return m_tmrDispatch.isActive(); }
    int dispatchInterval() const { return m_tmrDispatch.interval(); }

    void AddEmails2Que(SiteId site, const AlarmEntry &entry);
    void AddDisconEmail2Que(SiteId site);
    void RemAlarmEmailObj(SiteId site, int kind, int channel);
    // The disconnect rows' menu item "Acknowledge All Disconnect Alarms".
    void acknowledgeDisconnects();
    // The site's line is back: its disconnect entry goes (where nobody is there to acknowledge it).
    void acknowledgeDisconnect(SiteId site);
    // Brings the rows in line with the list; a non-empty feed becomes the status of row srcID.
    void UpdateAlarmList(const QString &feed = QString(), const std::optional<AlarmKey> &srcID = std::nullopt);
    // One minute of dispatch (the timer's tick).
    void dispatchTick();

    // The alarm viewer: whether it is open, and whether it is changing a unit's stacks (polling
    // then leaves the list alone).
    void setViewerOpen(bool open) { m_viewerOpen = open; }
    bool viewerOpen() const { return m_viewerOpen; }
    void setViewerBusy(bool busy) { m_viewerBusy = busy; }
    bool viewerBusy() const { return m_viewerBusy; }

    void PlayAlarmAudio(SiteId site, int channel, int kind);
    // The viewer read the unit's numbers of the site's alarms anew.
    void setAlarmNumbers(SiteId site, const AlarmEntry &entry);

signals:
    // The alarm window must be shown (and focused when `focus`).
    void windowShown(bool focus);
    // The list is empty: the alarm window goes.
    void windowClosed();
    void rowsChanged();
    void feedbackChanged(const QString &text);
    // The viewer should read its site's stacks again.
    void viewerRefreshRequested();
    // A stack read for the viewer, or the saved stack, arrived from a site.
    void viewerNewStack(SiteId site);
    void viewerSavedStack(SiteId site);

private:
    const SiteRecord *record(SiteId site) const;
    Site *siteOf(SiteId site) const;
    QString channelLabel(const Site &site, int channel, int kind) const;
    QString firstSlotStatus(const AlarmEmailObj &e) const;
    void appended(bool disconnect);
    void askViewerForNewStack();
    void newStackRead(Site &site, SiteAlarms::Reader reader);
    void alarmsCleared(Site &site);
    void connectionLost(Site &site);
    void removeMarkedAlarms(SiteId site);
    // Entries went: the rows follow, and an empty list stops the dispatch and closes the window.
    void listShortened();
    void onFeedback(OutgoingMail::Purpose purpose, const QString &message, qint16 code);

    Program &m_program;
    AlarmSites *m_sites = nullptr;
    // A sound problem goes into the message log once per file, not at every alarm.
    void sayOnce(const QString &message);

    AlarmSoundPlayer *m_player = nullptr;
    QString m_soundFolder;
    AlarmEmailQueue m_queue;
    QList<Row> m_rows;
    QString m_feedback;
    QTimer m_tmrDispatch;
    AlarmMailTracker *m_tracker;
    QSet<QString> m_missingSounds; // the sound problems said so far
    bool m_viewerOpen = false;
    bool m_viewerBusy = false;
};
