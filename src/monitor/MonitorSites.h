#pragma once

#include "AlarmCenter.h"
#include "LoginPrompt.h"
#include "RetiredObjects.h"
#include "ScriptObjects.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class Program;
class RelayOperation;
class ShutdownParticipant;
class Site;
class SMTPMailer;

// The sites of the workspace without a window: made and numbered as the sites window makes its
// tabs, seen by the alarm list and the scripts, and kept connected: a site whose line is down
// is connected again every retry interval, whatever its own reconnect setting, because a
// monitor that stops trying is no monitor.
class MonitorSites : public QObject, public AlarmSites, public ScriptSites, public LoginPrompt
{
    Q_OBJECT
public:
    MonitorSites(Program &program, int level, QObject *parent = nullptr);
    ~MonitorSites() override;

    // Adds a site with the defaults of a new one at the next index.
    void add();
    // Takes the last site out of use.
    void removeLast();
    void setMailer(SMTPMailer *mailer) { m_mailer = mailer; }
    // Called for each site to connect from now on; the rest stay idle.
    void setWatched(std::function<bool(int site)> watched) { m_watched = std::move(watched); }

    // Connects every watched site now and keeps them connected.
    void keepConnected(int retryMs);
    // Stops the retries, and disconnects every site (a modem hangs up).
    void disconnectAll();
    std::vector<ShutdownParticipant *> participants() const;

    // What the site's scripts press goes through.
    RelayOperation &relays(int index) const;

    // AlarmSites
    Site *alarmSite(SiteId id) const override;
    Site *currentSite() const override;
    void focusMeterWindow(Site &, int) override {}
    void logReadings(Site &site) override;

    // ScriptSites
    int count() const override { return int(m_sites.size()); }
    Site &site(int index) const override;
    std::unique_ptr<ScriptInstruments> instruments(int index) const override;
    SMTPMailer *mailer() const override { return m_mailer; }

    // LoginPrompt: nobody is there to log in again; the logged-in user's level stands.
    int logIn() override { return m_level; }

private:
    struct Slot;
    void retryTick();

    Program &m_program;
    int m_level;
    SMTPMailer *m_mailer = nullptr;
    std::function<bool(int)> m_watched;
    std::vector<std::unique_ptr<Slot>> m_sites;
    RetiredObjects m_retired;
    QTimer m_retry;
    bool m_connecting = false;
};
