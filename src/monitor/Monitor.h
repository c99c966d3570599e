#pragma once

#include "DialogScriptPrompts.h"
#include "ShutdownSequence.h"
#include "vqUserColl.h"

#include <QHash>
#include <QObject>
#include <memory>

class LogPrinter;
class MonitorLog;
class MonitorSites;
class MonitorStatus;
class MonitorWorkspace;
class Program;
class ScriptRunner;
class SiteServices;

// The program without a window: the named user logged in, the workspace's sites connected and
// kept connected, and everything that follows a site in the desktop program follows it here —
// the alarm list with its e-mails, the data logs with their delivery, the readings history and
// the enabled scripts — with the status file for `--status`.
class Monitor : public QObject
{
    Q_OBJECT
public:
    struct Start
    {
        QString user;
        QString password;
        QString workspace; // empty: the one the options name
        int retryMs = 30000;
    };

    // printer: where the data logs' printed delivery goes; null: such a delivery fails and says so.
    Monitor(Program &program, MonitorLog &log, LogPrinter *printer, QObject *parent = nullptr);
    ~Monitor() override;

    // Empty when the monitor runs; otherwise the one reason it does not, and nothing was
    // written: no history, no status, no change to the users, the options or the workspace.
    QString start(const Start &start);
    // Stops the sites (each ends the exchange it is in, five seconds at most), disconnects
    // them, writes the last status and emits finished.
    void stop();

    MonitorSites *sites() const { return m_sites.get(); }
    MonitorStatus *status() const { return m_status.get(); }
    QString statusPath() const;

signals:
    void finished();

private:
    QString logIn(const Start &start);
    void startServices();
    void finishStop();

    Program &m_program;
    MonitorLog &m_log;
    LogPrinter *m_printer;
    vqUserColl m_users;
    std::unique_ptr<MonitorSites> m_sites;
    std::unique_ptr<MonitorWorkspace> m_workspace;
    std::unique_ptr<SiteServices> m_services;
    std::unique_ptr<DialogScriptPrompts> m_prompts;
    std::unique_ptr<ScriptRunner> m_scripts;
    std::unique_ptr<MonitorStatus> m_status;
    ShutdownSequence m_shutdown;
    int m_retryMs = 30000;
    QHash<int, bool> m_portReported;
};
