#include "SiteServices.h"

#include "AlarmCenter.h"
#include "HistoryRecorder.h"
#include "HistoryRetention.h"
#include "HistoryStore.h"
#include "Program.h"
#include "SMTPMailer.h"
#include "SoftwareLogs.h"

SiteServices::SiteServices(Program &program, LogPrinter *printer)
    : m_mailer(std::make_unique<SMTPMailer>(program.clock())),
      m_alarms(std::make_unique<AlarmCenter>(program, *m_mailer)),
      m_softwareLogs(std::make_unique<SoftwareLogs>(program, m_mailer.get(), printer)),
      m_history(std::make_unique<HistoryStore>(program.dataDirectory() + QStringLiteral("history.sqlite"),
                                               [&program](const QString &problem) { program.PrintMsg(QStringLiteral("Main"), problem); })),
      m_historyRecorder(std::make_unique<HistoryRecorder>(*m_history, program.clock())),
      m_historyRetention(std::make_unique<HistoryRetention>(*m_history, program.clock(), program.optionsFile()))
{
    m_historyRetention->start();
}

SiteServices::~SiteServices() = default;

void SiteServices::attach(Site &site)
{
    m_alarms->attachSite(site);
    m_softwareLogs->attachSite(site);
    m_historyRecorder->follow(site);
}
