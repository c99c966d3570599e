/*
 * Builds the program-wide state around one normalised program folder, routes diagnostics to the
 * message log, debug trace and error log, and keeps the shared site records.
 */
#include "Program.h"

#include "Clock.h"
#include "Dialogs.h"

#include <QDir>

namespace {
QString withSlash(const QString &dir)
{
    // Example: "/opt/k/../korvo" becomes "/opt/korvo/", so every directory getter can simply
    // append a name.
    QString d = QDir::cleanPath(QDir(dir).absolutePath());
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}
} // namespace

// m_errorLog can use m_programDir only because that member is declared before it; reordering the
// members would break this.
Program::Program(const QString &programDirectory, Dialogs &dialogs, const Clock &clock, QObject *parent)
    : QObject(parent), m_programDir(withSlash(programDirectory)), m_dialogs(dialogs), m_clock(clock),
      m_messageLog(clock), m_debugTrace(clock),
      m_errorLog(m_programDir + QStringLiteral("ErrorLog.txt"), versionText(), QString::fromLatin1(CompanyName), clock,
                 dialogs)
{
    // The list is never empty after construction: site 0 holds the defaults of a new site.
    resizeSiteTables(1);
}

Program::~Program() = default;

int Program::versionMajor() { return KORVO_VERSION_MAJOR; }
int Program::versionMinor() { return KORVO_VERSION_MINOR; }
int Program::versionRevision() { return KORVO_VERSION_PATCH; }

QString Program::versionText()
{
    return QString::fromLatin1(Title) + QStringLiteral(" v") + versionNumber();
}

QString Program::versionNumber()
{
    return QStringLiteral("%1.%2.%3").arg(versionMajor()).arg(versionMinor()).arg(versionRevision());
}

void Program::PrintMsg(const QString &source, const QString &text, bool replaceLast)
{
    // Only a row that was actually added or rewritten is traced, and only in debug mode.
    if (m_messageLog.print(source, text, replaceLast) && debugMode)
        PrintDbg(text, DebugTrace::Info);
}

void Program::PrintDbg(const QString &text, int kind)
{
    m_debugTrace.print(text, kind);
}

void Program::WriteErrorLog(const QString &text)
{
    if (m_errorLog.write(text) && debugMode)
        PrintDbg(QStringLiteral("ERROR: ") + text, DebugTrace::Error);
}

void Program::audit(AuditEntry entry)
{
    if (!m_auditTrail)
        return;
    if (entry.user.isEmpty())
        entry.user = currentUser;
    m_auditTrail->append(entry);
}

void Program::resizeSiteTables(int count)
{
    // Shrinking drops records from the end; a site still sharing one keeps it alive, and a
    // negative count shrinks to zero.
    if (count < siteCount())
        m_sites.resize(size_t(std::max(0, count)));
    while (siteCount() < count) {
        m_sites.push_back(std::make_shared<SiteData>());
        // The record must already be in the list because setSiteDefaults finds it by index.
        setSiteDefaults(siteCount() - 1);
    }
}

void Program::removeSiteData(int siteIndex)
{
    if (siteIndex >= 0 && siteIndex < siteCount())
        m_sites.erase(m_sites.begin() + siteIndex);
}

void Program::setSiteDefaults(int siteIndex)
{
    SiteData &site = siteData(siteIndex);
    site.seeprom = SiteDefaults::seepromImage(siteIndex);
    site.record = SiteDefaults::siteRecord(site.seeprom, dataDirectory());
    site.eeprom = EEPromImage{};
}
