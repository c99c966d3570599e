#include "SiteFile.h"

#include "Clock.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "Program.h"
#include "SecurityKeyVerifier.h"
#include "SiteExport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

SiteFile::SiteFile(Program &program, SiteExport &exporter, QObject *parent)
    : QObject(parent), m_program(program), m_exporter(exporter)
{
}

bool SiteFile::needsSaveDialog(const SiteRecord &record, bool overWrite)
{
    return !(overWrite && !record.SiteFile.isEmpty() && QFileInfo::exists(record.SiteFile));
}

QString SiteFile::proposedSaveName(int siteIndex) const
{
    if (siteIndex < 0 || siteIndex >= m_program.siteCount())
        return {};
    const QString &path = m_program.siteRecords[size_t(siteIndex)].SiteFile;
    return path.isEmpty() ? m_program.seepromImages[size_t(siteIndex)].SiteLabel : path;
}

void SiteFile::setInProgress(bool inProgress)
{
    m_inProgress = inProgress;
    emit MD5ENC_InProgressChanged(inProgress);
}

bool SiteFile::SaveSite(int siteIndex, const QString &path, const QString &securityKey,
                        const modMD5Shell::Progress &progress)
{
    if (path.isEmpty() || m_inProgress || siteIndex < 0 || siteIndex >= m_program.siteCount())
        return false;
    setInProgress(true);
    m_program.siteRecords[size_t(siteIndex)].SiteFile = path;
    QByteArray text = m_exporter.exportText(true, siteIndex, false);
    QBuffer plain(&text);
    plain.open(QIODevice::ReadOnly);

    ContainerHeader header;
    header.texts[Title] = HeaderTitle;
    header.texts[SavedAt] = QLocale::system().toString(m_program.clock().now(), QLocale::ShortFormat).toLatin1();
    header.texts[Identification] = (Program::versionText() + QStringLiteral(" site file")).toLatin1();
    header.texts[Notice] = "Enciphered site settings; open them with KorvoController only.";
    header.texts[KeyVerifier] = SecurityKeyVerifier::make(securityKey);
    ContainerVersion version;
    version.signature = Signature;

    QSaveFile file(path);
    const bool saved = file.open(QIODevice::WriteOnly)
                       && modMD5Shell::WriteContainer(plain, file, securityKey.toLatin1(), header, version,
                                                      modMD5Shell::NewSeed(), progress)
                       && file.commit();
    if (!saved) {
        ErrorTrap::report(m_program, 75, QStringLiteral("Unable to save ") + path + QStringLiteral(": ") + file.errorString());
        file.cancelWriting();
    }
    setInProgress(false);
    return saved;
}

void SiteFile::unableToImport(const QString &filename)
{
    m_program.dialogs().message(QStringLiteral("Unable to import ") + filename, QString::fromLatin1(Program::Title),
                                Dialogs::Icon::Critical);
}

SiteFile::LoadResult SiteFile::LoadSite(int siteIndex, const QString &filename, const QString &securityKey,
                                        const modMD5Shell::Progress &progress)
{
    if (filename.isEmpty() || !QFileInfo(filename).isFile())
        return LoadResult::NoFile;
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly) || file.size() > SiteExport::MaxImportSize) {
        ErrorTrap::report(m_program, 75, QStringLiteral("Unable to read ") + filename);
        unableToImport(filename);
        return LoadResult::ImportFailed;
    }

    ContainerHeader header;
    ContainerVersion version;
    if (!header.read(file) || !version.read(file) || version.signature != Signature) {
        m_program.PrintMsg(QStringLiteral("Main"), QStringLiteral("Not a valid Site Configuration File"));
        return LoadResult::NotSiteFile;
    }
    if (!SecurityKeyVerifier::matches(header.texts[KeyVerifier], securityKey)) {
        m_program.dialogs().message(
            QStringLiteral("Invalid security key.  Contact the administrator.  Switching to defaults."),
            QString::fromLatin1(Program::Title), Dialogs::Icon::Critical);
        return LoadResult::WrongKey;
    }

    QByteArray text;
    QBuffer plain(&text);
    plain.open(QIODevice::WriteOnly);
    file.seek(0);
    const bool imported = modMD5Shell::ReadContainer(file, plain, securityKey.toLatin1(), nullptr, nullptr, progress)
                              == modMD5Shell::ReadResult::Ok
                          && m_exporter.importText(true, text, siteIndex, false);
    removeStalePlainTexts(QFileInfo(filename).absolutePath());
    if (!imported) {
        unableToImport(filename);
        return LoadResult::ImportFailed;
    }
    m_program.siteRecords[size_t(siteIndex)].SiteFile = filename;
    return LoadResult::Loaded;
}

// Earlier versions deciphered into "temp.tmp" or a four-digit ".tmp" file beside the site file;
// one left behind by a crash holds the plain settings. Other ".tmp" files are not ours.
void SiteFile::removeStalePlainTexts(const QString &folder)
{
    static const QRegularExpression ours(QStringLiteral("^(temp|[0-9]{4})\\.tmp$"));
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.tmp")}, QDir::Files)) {
        if (ours.match(name).hasMatch())
            QFile::remove(dir.filePath(name));
    }
}
