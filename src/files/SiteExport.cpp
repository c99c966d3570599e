/*
 * Links the program's sites to the export text. exportText() and importText() turn a site into
 * text through SiteExportWriter and back through SiteExportReader, passing each problem found to
 * ErrorTrap. ExportSite() and ImportSite() add the file handling and the messages shown to the
 * user. An import works on a copy of the site, and the copy replaces the site only after a
 * complete read.
 */
#include "SiteExport.h"
#include "OwnerOnlyFile.h"

#include "Dialogs.h"
#include "ErrorTrap.h"
#include "Program.h"
#include "SiteExportReader.h"
#include "SiteExportWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

SiteExport::SiteExport(Program &program, QObject *parent) : QObject(parent), m_program(program) {}

bool SiteExport::validSite(int siteIndex) const
{
    // Every entry point checks the index first, so a stale or negative index does nothing.
    return siteIndex >= 0 && siteIndex < m_program.siteCount();
}

SiteData SiteExport::siteData(int siteIndex) const
{
    return m_program.siteData(siteIndex);
}

QString SiteExport::proposedExportName(const QString &siteLabel)
{
    return siteLabel + QStringLiteral(" Export.txt");
}

QByteArray SiteExport::exportText(bool full, int siteIndex, bool eventsOnly)
{
    // Gives empty text for a site that does not exist.
    if (!validSite(siteIndex))
        return {};
    SiteExportWriter writer(full, eventsOnly);
    const QByteArray text = writer.write(siteData(siteIndex));
    for (const QString &problem : writer.problems())
        ErrorTrap::report(m_program, 6, problem);
    return text;
}

bool SiteExport::ExportSite(bool fullexp, const QString &Filename, int sSiteIndex, bool EventsOnly)
{
    if (!validSite(sSiteIndex))
        return false;
    const QByteArray text = exportText(fullexp, sSiteIndex, EventsOnly);
    QSaveFile file(Filename);
    // Writes through an owner-only QSaveFile, so a failed write leaves the old file in place. On
    // failure the Qt error text is added to the message.
    if (!OwnerOnlyFile::open(file) || file.write(text) != text.size() || !OwnerOnlyFile::commit(file)) {
        m_program.dialogs().message(QStringLiteral("Unable to save/export ") + Filename + QStringLiteral(". ")
                                        + file.errorString(),
                                    QString::fromLatin1(Program::Title), Dialogs::Icon::Critical);
        return false;
    }
    // A full export shows no success message.
    if (!fullexp)
        m_program.dialogs().message(QStringLiteral("Export successful"), QString::fromLatin1(Program::Title),
                                    Dialogs::Icon::Information);
    return true;
}

bool SiteExport::importText(bool full, const QByteArray &text, int siteIndex, bool eventsOnly)
{
    if (!validSite(siteIndex))
        return false;
    // Work on a copy, so that fields read before a failure never reach the program's site.
    SiteData site = siteData(siteIndex);
    SiteExportReader reader(full, eventsOnly);
    // The event loop runs after each record to keep the window responsive. The instance check lets
    // the reader run where no application object exists.
    reader.setAfterRecord([] {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    });
    const bool complete = reader.read(text, site);
    // Problems are reported even when the read turns out incomplete.
    for (const QString &problem : reader.state().problems)
        ErrorTrap::report(m_program, 6, problem);
    if (!complete) {
        ErrorTrap::report(m_program, 62, QStringLiteral("Input past end of file"));
        return false;
    }
    // The event loop ran between records: the site may have gone meanwhile.
    if (!validSite(siteIndex))
        return false;
    // The imported copy replaces the site in a single assignment, and then the panel is told to
    // redraw.
    m_program.siteData(siteIndex) = std::move(site);
    emit siteImported(siteIndex);
    return true;
}

bool SiteExport::ImportSite(bool fullimp, const QString &Filename, int sSiteIndex, bool EventsOnly)
{
    QFile file(Filename);
    // When the file cannot be opened, the user is shown the Qt error text and the site is left
    // untouched.
    if (!file.open(QIODevice::ReadOnly)) {
        m_program.dialogs().message(QStringLiteral("Unable to load/import ") + Filename + QStringLiteral(". ")
                                        + file.errorString(),
                                    QString::fromLatin1(Program::Title), Dialogs::Icon::Information);
        return false;
    }
    // The size is checked before anything is read, so a very large file is never loaded into
    // memory.
    if (file.size() > MaxImportSize) {
        ErrorTrap::report(m_program, 7, Filename + QStringLiteral(" is too large for a site export"));
        return false;
    }
    if (!importText(fullimp, file.readAll(), sSiteIndex, EventsOnly))
        return false;
    // A full import, like a full export, shows no success message.
    if (!fullimp)
        m_program.dialogs().message(QStringLiteral("Import Successful."), QString::fromLatin1(Program::Title),
                                    Dialogs::Icon::Information);
    return true;
}
