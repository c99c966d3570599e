#pragma once

#include "SiteData.h"

#include <QObject>
#include <QString>

class Program;

// Writes a site's settings, unit images and events as the site export text, and reads such a
// text back into a site. The window side (file dialogs) stays with the caller:
// "Export Sitefile" and "Export Events" ask with the export save dialog (the site label plus
// " Export.txt" proposed), the imports with the export open dialog.
class SiteExport : public QObject
{
    Q_OBJECT
public:
    // Larger files are not export texts of this program; they are refused unread.
    static constexpr qint64 MaxImportSize = 16 * 1024 * 1024;

    explicit SiteExport(Program &program, QObject *parent = nullptr);

    // fullexp adds the site file path and the access codes and keeps quiet on success; EventsOnly
    // writes the event records alone. The file is replaced whole or left as it was.
    bool ExportSite(bool fullexp, const QString &Filename, int sSiteIndex, bool EventsOnly);

    // True when the file was read to its end. The site changes only then: a file cut short or
    // one that cannot be read leaves every field as it was.
    bool ImportSite(bool fullimp, const QString &Filename, int sSiteIndex, bool EventsOnly);

    // The same without a file, for the enciphered site file.
    QByteArray exportText(bool full, int siteIndex, bool eventsOnly);
    bool importText(bool full, const QByteArray &text, int siteIndex, bool eventsOnly);

    static QString proposedExportName(const QString &siteLabel);

    SiteData siteData(int siteIndex) const;

signals:
    // The site's images changed: its panel redraws everything.
    void siteImported(int siteIndex);

private:
    bool validSite(int siteIndex) const;

    Program &m_program;
};
