/*
 * Builds the services every site feeds, once for the whole program, and hooks the audit store into
 * the program. The members are created in dependency order: the mailer before the alarm center and
 * data logs that take it, and the history store before its recorder and retention. The audit store
 * is registered on the program and pruned at once, then every hour. attach() hooks one site into
 * alarms, data logs and history recording.
 */
#include "SiteServices.h"

#include "AlarmCenter.h"
#include "AuditStore.h"
#include "Clock.h"
#include "HistoryRecorder.h"
#include "HistoryRetention.h"
#include "HistoryStore.h"
#include "Program.h"
#include "SMTPMailer.h"
#include "SoftwareLogs.h"

// Members initialise in declaration order, and each one dereferences an earlier member, so
// reordering the header's fields would use a pointer not yet set. The audit store is opened at the
// same path as the history store. Both stores report problems through the program's message
// printer under "Main".
SiteServices::SiteServices(Program &program, LogPrinter *printer)
    : m_program(program), m_mailer(std::make_unique<SMTPMailer>(program.clock())),
      m_alarms(std::make_unique<AlarmCenter>(program, *m_mailer)),
      m_softwareLogs(std::make_unique<SoftwareLogs>(program, m_mailer.get(), printer)),
      m_history(std::make_unique<HistoryStore>(
          HistoryStore::pathIn(program.dataDirectory()),
          [&program](const QString &problem) { program.PrintMsg(QStringLiteral("Main"), problem); })),
      m_historyRecorder(std::make_unique<HistoryRecorder>(*m_history, program.clock())),
      m_historyRetention(std::make_unique<HistoryRetention>(*m_history, program.clock(), program.optionsFile())),
      m_audit(std::make_unique<AuditStore>(
          HistoryStore::pathIn(program.dataDirectory()), program.clock(),
          [&program](const QString &problem) { program.PrintMsg(QStringLiteral("Main"), problem); }))
{
    m_historyRetention->start();
    program.setAuditTrail(m_audit.get());
    pruneAuditTrail();
    // 60 * 60 * 1000 ms is one hour; the prune just above runs before the first timeout, so an old
    // trail is trimmed at start.
    m_auditPruning.setInterval(60 * 60 * 1000);
    m_auditPruning.callOnTimeout([this] { pruneAuditTrail(); });
    m_auditPruning.start();
}

SiteServices::~SiteServices()
{
    // The program's audit pointer is cleared only while it still points at this store, so a store
    // the program has since been given is left alone.
    if (m_program.auditTrail() == m_audit.get())
        m_program.setAuditTrail(nullptr);
}

void SiteServices::pruneAuditTrail()
{
    // A retention of zero or fewer days keeps every entry; with 30, entries older than now minus
    // 30 days are pruned.
    const int days = AuditStore::retentionDays(m_program.optionsFile());
    if (days > 0)
        m_audit->prune(m_program.clock().now().addDays(-days));
}

void SiteServices::attach(Site &site)
{
    m_alarms->attachSite(site);
    m_softwareLogs->attachSite(site);
    m_historyRecorder->follow(site);
}
