#pragma once

#include "AuditTrail.h"
#include "DebugTrace.h"
#include "ErrorLog.h"
#include "MessageLog.h"
#include "SiteData.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class Clock;
class Dialogs;

// The program-wide state: directories, flags, the three per-site tables and the diagnostic
// outputs. One object per running program; a test makes its own on a temporary folder.
class Program : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *Title = "KorvoController";
    static constexpr const char *CompanyName = "KorvoController Team";

    // programDirectory: the folder the data, scripts and tools folders hang below.
    Program(const QString &programDirectory, Dialogs &dialogs, const Clock &clock, QObject *parent = nullptr);
    ~Program() override;

    // Directories always end with "/".
    QString programDirectory() const { return m_programDir; }
    QString dataDirectory() const { return m_programDir + QStringLiteral("data/"); }
    QString scriptsDirectory() const { return m_programDir + QStringLiteral("scripts/"); }
    QString toolsDirectory() const { return m_programDir + QStringLiteral("tools/"); }
    QString optionsFile() const { return dataDirectory() + QStringLiteral("KWO.kwo"); }
    QString errorLogFile() const { return m_programDir + QStringLiteral("ErrorLog.txt"); }
    // Where serial port n may be mapped to any device: <data>/ports/COM<n>.
    QString portMapDirectory() const { return dataDirectory() + QStringLiteral("ports/"); }

    static int versionMajor();
    static int versionMinor();
    static int versionRevision();
    // "KorvoController v1.0.0": the caption of the main window.
    static QString versionText();
    // "1.0.0": what every program's --version prints after its own name.
    static QString versionNumber();

    Dialogs &dialogs() const { return m_dialogs; }
    const Clock &clock() const { return m_clock; }

    // Diagnostics used by every subsystem.
    void PrintMsg(const QString &source, const QString &text, bool replaceLast = false);
    void PrintDbg(const QString &text, int kind);
    void WriteErrorLog(const QString &text);

    // The audit trail of operator actions; none (nothing kept) until one is set.
    void setAuditTrail(AuditTrail *trail) { m_auditTrail = trail; }
    AuditTrail *auditTrail() const { return m_auditTrail; }
    // Keeps one action; an entry without a user is the current user's.
    void audit(AuditEntry entry);

    MessageLog &messageLog() { return m_messageLog; }
    DebugTrace &debugTrace() { return m_debugTrace; }
    ErrorLog &errorLog() { return m_errorLog; }

    // Flags.
    bool debugMode = false;
    bool loading = false;
    bool shuttingDown = false;
    bool globalHold = false;
    bool PopupMenuShowing = false;
    bool DrawingPaused = false;
    QString DisplayFontName = QStringLiteral("Arial");
    QString currentUser;

    // One record per site, index = site index. Growing the list never moves a record, and a
    // site object shares its own record, so a record outlives its removal from the list for as
    // long as its site still runs.
    int siteCount() const { return int(m_sites.size()); }
    SiteData &siteData(int siteIndex) const { return *m_sites.at(size_t(siteIndex)); }
    std::shared_ptr<SiteData> sharedSiteData(int siteIndex) const { return m_sites.at(size_t(siteIndex)); }
    // Grows or shrinks the list to `count` records, giving new ones the defaults of a new site.
    void resizeSiteTables(int count);
    // Takes a site's record out of the list; the sites after it move down one place.
    void removeSiteData(int siteIndex);
    // Puts the defaults of a new site into record `siteIndex`, in place.
    void setSiteDefaults(int siteIndex);

private:
    std::vector<std::shared_ptr<SiteData>> m_sites;
    QString m_programDir;
    Dialogs &m_dialogs;
    const Clock &m_clock;
    MessageLog m_messageLog;
    DebugTrace m_debugTrace;
    ErrorLog m_errorLog;
    AuditTrail *m_auditTrail = nullptr;
};
