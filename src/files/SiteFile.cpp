/*
 * Saves and loads a site's settings as a file. SaveSite builds the full export text in memory and
 * writes it through writeContainer into a QSaveFile, and LoadSite reads it back through
 * readContainer and hands the text to the exporter's import. The container is a header and a
 * version record followed by the body, and the exact header bytes are passed to SealedBody both
 * when writing and when reading. readContainer hands files whose major number is not SealedMajor
 * to readOldBody. One m_inProgress flag, announced through MD5ENC_InProgressChanged, keeps a
 * second save or load from starting while one runs.
 */
#include "SiteFile.h"
#include "OwnerOnlyFile.h"

#include "Clock.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FolderCheck.h"
#include "Program.h"
#include "SealedBody.h"
#include "SecurityKeyVerifier.h"
#include "SiteExport.h"

#include <QBuffer>
#include <QDateTime>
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

// Returns false only when overwriting is asked for, the record has a path and that file still
// exists; a site whose file was deleted since its last save needs the dialog again.
bool SiteFile::needsSaveDialog(const SiteRecord &record, bool overWrite)
{
    return !(overWrite && !record.SiteFile.isEmpty() && QFileInfo::exists(record.SiteFile));
}

QString SiteFile::proposedSaveName(int siteIndex) const
{
    // An index outside the sites gives an empty name rather than touching the site list.
    if (siteIndex < 0 || siteIndex >= m_program.siteCount())
        return {};
    const QString &path = m_program.siteData(siteIndex).record.SiteFile;
    return path.isEmpty() ? m_program.siteData(siteIndex).seeprom.SiteLabel : path;
}

void SiteFile::setInProgress(bool inProgress)
{
    m_inProgress = inProgress;
    emit MD5ENC_InProgressChanged(inProgress);
}

bool SiteFile::writeContainer(const QByteArray &text, QIODevice &target, const QString &securityKey,
                              const QDateTime &savedAt, const modMD5Shell::Progress &progress)
{
    ContainerHeader header;
    header.texts[Title] = HeaderTitle;
    // The save time is written in the system locale's short format; nothing in this class reads it
    // back.
    header.texts[SavedAt] = QLocale::system().toString(savedAt, QLocale::ShortFormat).toLatin1();
    header.texts[Identification] = (Program::versionText() + QStringLiteral(" site file")).toLatin1();
    header.texts[Notice] = "Sealed site settings; open them with KorvoController only.";
    // The signature and SealedMajor are what readContainer checks to tell a sealed site file from
    // an old one or from another kind of file.
    const ContainerVersion version{Signature, SealedMajor, 0, 1};

    // The header and version go into memory first so that the same bytes can be written to the
    // target and also handed to SealedBody::write.
    QByteArray records;
    QBuffer recordDevice(&records);
    recordDevice.open(QIODevice::WriteOnly);
    if (!header.write(recordDevice) || !version.write(recordDevice))
        return false;
    // A short write of the header bytes fails the save before any body is written.
    return target.write(records) == records.size()
           && SealedBody::write(text, target, securityKey.toUtf8(), records, progress);
}

SiteFile::ContainerResult SiteFile::readContainer(QIODevice &source, const QString &securityKey, QByteArray &text,
                                                  const modMD5Shell::Progress &progress, ContainerForm *form)
{
    // The start is kept so that the header bytes can be read a second time, and so that the old
    // form can be re-read from its beginning.
    const qint64 start = source.pos();
    ContainerHeader header;
    ContainerVersion version;
    // A header or version that cannot be read, or any signature other than Signature, means the
    // file is not a site file at all.
    if (!header.read(source) || !version.read(source) || version.signature != Signature)
        return ContainerResult::NotSiteFile;
    // form is set before the body is opened, so the caller learns it even when the key is wrong or
    // the body is damaged.
    if (form)
        *form = version.major == SealedMajor ? ContainerForm::Sealed : ContainerForm::Old;
    if (version.major != SealedMajor)
        return readOldBody(source, start, header, securityKey, text, progress);

    // Seeking back and reading exactly the header and version bytes leaves the position at
    // bodyStart again, where SealedBody::read continues. For example, a header and version ending
    // at byte 120 give 120 bytes here, and the position returns to 120. A device that cannot seek,
    // or that gives fewer bytes, makes the file count as damaged.
    const qint64 bodyStart = source.pos();
    QByteArray records;
    if (!source.seek(start) || (records = source.read(bodyStart - start)).size() != bodyStart - start)
        return ContainerResult::Damaged;
    switch (SealedBody::read(source, securityKey.toUtf8(), records, text, progress)) {
    case SealedBody::OpenResult::Ok: return ContainerResult::Ok;
    case SealedBody::OpenResult::WrongKey: return ContainerResult::WrongKey;
    // Damaged falls through to the shared return below, which also covers any result the switch
    // does not name.
    case SealedBody::OpenResult::Damaged: break;
    }
    return ContainerResult::Damaged;
}

SiteFile::ContainerResult SiteFile::readOldBody(QIODevice &source, qint64 start, const ContainerHeader &header,
                                                const QString &securityKey, QByteArray &text,
                                                const modMD5Shell::Progress &progress)
{
    // The old form keeps a verifier of the key in its header, so a wrong key is caught before any
    // deciphering starts.
    if (!SecurityKeyVerifier::matches(header.texts[KeyVerifier], securityKey))
        return ContainerResult::WrongKey;
    // The old form is deciphered into memory, not into a temporary file, and text is assigned only
    // after the whole read has succeeded, so a failure leaves the caller's text untouched.
    QByteArray deciphered;
    QBuffer plain(&deciphered);
    plain.open(QIODevice::WriteOnly);
    // ReadContainer reads the container from its very start, hence the seek back. This form takes
    // the key as Latin-1, while the sealed form takes it as UTF-8.
    if (!source.seek(start)
        || modMD5Shell::ReadContainer(source, plain, securityKey.toLatin1(), nullptr, nullptr, progress)
               != modMD5Shell::ReadResult::Ok)
        return ContainerResult::Damaged;
    text = deciphered;
    return ContainerResult::Ok;
}

QString SiteFile::loadResultText(LoadResult result)
{
    switch (result) {
    case LoadResult::NoFile: return QStringLiteral("no such file");
    case LoadResult::NotSiteFile: return QStringLiteral("not a site file");
    case LoadResult::WrongKey: return QStringLiteral("wrong security key");
    case LoadResult::ImportFailed: return QStringLiteral("import failed");
    case LoadResult::Busy: return QStringLiteral("another site file was being loaded or saved");
    case LoadResult::Loaded: return QStringLiteral("loaded");
    }
    // Reached only for a value outside the enum.
    return QString();
}

bool SiteFile::SaveSite(int siteIndex, const QString &path, const QString &securityKey,
                        const modMD5Shell::Progress &progress)
{
    // Every rejection happens before the flag is set or any path is changed.
    if (path.isEmpty() || m_inProgress || siteIndex < 0 || siteIndex >= m_program.siteCount())
        return false;
    setInProgress(true);
    // The file names itself; the site keeps the new path only once the file is really there.
    QString &recordedPath = m_program.siteData(siteIndex).record.SiteFile;
    // The full export includes the site file path, so the path is swapped in just while the text
    // is built and restored right after. A failed save therefore leaves the site naming its old
    // file.
    const QString previousPath = recordedPath;
    recordedPath = path;
    const QByteArray text = m_exporter.exportText(true, siteIndex, false);
    recordedPath = previousPath;

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // cancelled save leaves any existing file as it was.
    QSaveFile file(path);
    // Each step runs only if the one before it succeeded, and the header is stamped with the
    // program clock's current time.
    const bool saved = OwnerOnlyFile::open(file)
                       && writeContainer(text, file, securityKey, m_program.clock().now(), progress)
                       && OwnerOnlyFile::commit(file);
    if (saved) {
        m_program.siteData(siteIndex).record.SiteFile = path;
    } else {
        // errorString() is read before cancelWriting(), which discards the temporary file.
        ErrorTrap::report(m_program, 75, QStringLiteral("Unable to save ") + path + QStringLiteral(": ") + file.errorString());
        file.cancelWriting();
    }
    // The flag is cleared on both paths so that a later save or load can start.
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
    // A missing file is checked before Busy, so a bad name returns NoFile even while another save
    // or load runs.
    if (filename.isEmpty() || !QFileInfo(filename).isFile())
        return LoadResult::NoFile;
    if (m_inProgress || siteIndex < 0 || siteIndex >= m_program.siteCount())
        return LoadResult::Busy;
    setInProgress(true);
    // loadInto has several returns, and keeping them in a separate method lets the flag be cleared
    // once here for all of them.
    const LoadResult result = loadInto(siteIndex, filename, securityKey, progress);
    setInProgress(false);
    return result;
}

SiteFile::LoadResult SiteFile::loadInto(int siteIndex, const QString &filename, const QString &securityKey,
                                        const modMD5Shell::Progress &progress)
{
    QFile file(filename);
    // A file larger than SiteExport::MaxImportSize is refused before any byte is read, in the same
    // way as a file that cannot be opened.
    if (!file.open(QIODevice::ReadOnly) || file.size() > SiteExport::MaxImportSize) {
        ErrorTrap::report(m_program, 75, QStringLiteral("Unable to read ") + filename);
        unableToImport(filename);
        return LoadResult::ImportFailed;
    }

    QByteArray text;
    // readContainer overwrites form once the version record has been read; the value is used only
    // on the Loaded path.
    ContainerForm form = ContainerForm::Sealed;
    const ContainerResult read = readContainer(file, securityKey, text, progress, &form);
    // Both this return and the WrongKey return come before the .tmp cleanup below, so only a file
    // that passed the key check triggers it.
    if (read == ContainerResult::NotSiteFile) {
        m_program.PrintMsg(QStringLiteral("Main"), QStringLiteral("Not a valid Site Configuration File"));
        return LoadResult::NotSiteFile;
    }
    if (read == ContainerResult::WrongKey) {
        m_program.dialogs().message(
            QStringLiteral("Invalid security key.  Contact the administrator.  Switching to defaults."),
            QString::fromLatin1(Program::Title), Dialogs::Icon::Critical);
        return LoadResult::WrongKey;
    }

    // A Damaged container gives no import, but the cleanup below still runs before the failure is
    // shown.
    const bool imported = read == ContainerResult::Ok && m_exporter.importText(true, text, siteIndex, false);
    const QString folder = QFileInfo(filename).absolutePath();
    // The cleanup runs whether or not the import succeeded.
    if (isProgramFolder(folder))
        removeStalePlainTexts(folder);
    if (!imported) {
        unableToImport(filename);
        return LoadResult::ImportFailed;
    }
    // The site takes the opened file's name as its path only after a successful import.
    m_program.siteData(siteIndex).record.SiteFile = filename;
    if (form == ContainerForm::Old)
        m_program.PrintMsg(m_program.siteData(siteIndex).seeprom.SiteLabel,
                           filename + QStringLiteral(" is in the older, unsealed form; saving the site seals it."));
    return LoadResult::Loaded;
}

// A site file opened from elsewhere (a download folder) may sit beside ".tmp" files of other
// programs: only the program's own folders are cleaned.
bool SiteFile::isProgramFolder(const QString &folder) const
{
    return FolderCheck::isInside(folder, m_program.programDirectory());
}

// Earlier versions deciphered into "temp.tmp" or a four-digit ".tmp" file beside the site file;
// one left behind by a crash holds the plain settings. Other ".tmp" files are not ours.
void SiteFile::removeStalePlainTexts(const QString &folder)
{
    // Matches "temp.tmp" or exactly four digits before ".tmp": "0042.tmp" is removed, while
    // "12345.tmp" and "temp1.tmp" are kept.
    static const QRegularExpression ours(QStringLiteral("^(temp|[0-9]{4})\\.tmp$"));
    const QDir dir(folder);
    // The "*.tmp" filter only narrows the listing, and the expression decides; a remove that fails
    // is ignored.
    for (const QString &name : dir.entryList({QStringLiteral("*.tmp")}, QDir::Files)) {
        if (ours.match(name).hasMatch())
            QFile::remove(dir.filePath(name));
    }
}
