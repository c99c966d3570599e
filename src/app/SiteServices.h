#pragma once

#include <QTimer>
#include <memory>

class AlarmCenter;
class AuditStore;
class HistoryRecorder;
class HistoryRetention;
class HistoryStore;
class LogPrinter;
class Program;
class SMTPMailer;
class Site;
class SoftwareLogs;

// What every site of a running program feeds, made once for the whole program, with or without
// a window: the mailer, the alarm list with its e-mails, the sites' data logs with their
// delivery, the readings history (data/history.sqlite) with its retention, and the audit trail of
// operator actions beside it, which the program writes to from now on.
class SiteServices
{
public:
    // printer: the data logs' printed delivery; null: such a delivery fails and says so.
    SiteServices(Program &program, LogPrinter *printer);
    ~SiteServices();
    SiteServices(const SiteServices &) = delete;
    SiteServices &operator=(const SiteServices &) = delete;

    SMTPMailer &mailer() const { return *m_mailer; }
    AlarmCenter &alarms() const { return *m_alarms; }
    SoftwareLogs &softwareLogs() const { return *m_softwareLogs; }
    HistoryStore &history() const { return *m_history; }
    HistoryRecorder &historyRecorder() const { return *m_historyRecorder; }
    AuditStore &auditTrail() const { return *m_audit; }

    // The site's alarms, data log and readings follow it from now on.
    void attach(Site &site);

private:
    void pruneAuditTrail();

    Program &m_program;
    std::unique_ptr<SMTPMailer> m_mailer;
    std::unique_ptr<AlarmCenter> m_alarms;
    std::unique_ptr<SoftwareLogs> m_softwareLogs;
    std::unique_ptr<HistoryStore> m_history;
    std::unique_ptr<HistoryRecorder> m_historyRecorder;
    std::unique_ptr<HistoryRetention> m_historyRetention;
    std::unique_ptr<AuditStore> m_audit;
    QTimer m_auditPruning;
};
