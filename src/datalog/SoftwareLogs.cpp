/*
 * Hands out each site's software log, reusing one already attached to the site and otherwise
 * building one with the shared program, mailer and printer.
 */
#include "SoftwareLogs.h"

#include "Site.h"
#include "SoftwareLog.h"

SoftwareLogs::SoftwareLogs(Program &program, SMTPMailer *mailer, LogPrinter *printer, QObject *parent)
    : QObject(parent), m_program(program), m_mailer(mailer), m_printer(printer)
{
}

SoftwareLog &SoftwareLogs::attachSite(Site &site)
{
    if (SoftwareLog *log = of(site))
        return *log;
    return *new SoftwareLog(m_program, site, m_mailer, m_printer);
}

SoftwareLog *SoftwareLogs::of(const Site &site)
{
    // An empty name matches a child of any name, and grandchildren are not searched, so only a log
    // parented directly to the site is found.
    return site.findChild<SoftwareLog *>(QString(), Qt::FindDirectChildrenOnly);
}
