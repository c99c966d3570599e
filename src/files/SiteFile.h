#pragma once

#include "modMD5Shell.h"

#include <QObject>
#include <QString>

class Program;
class QDateTime;
class QIODevice;
class SiteExport;
struct SiteRecord;

// A site's file: its full export text sealed with the installation's security key (SealedBody),
// behind a header that names the kind of file. Files of the older form, enciphered without
// authentication behind a verifier of the key, still load and are sealed when next saved.
//
// The plain text never touches the disk: it is built and read in memory, and the file is
// replaced whole or not at all. The window side stays with the caller: the file dialogs (the
// site-file save dialog when needsSaveDialog() says so, proposing proposedSaveName(); the
// site-file open dialog for a load without a name), the wait cursor, disabling the exit button,
// the menu item and the form while MD5ENC_InProgress is true, and connecting a site that was
// loaded with "Auto Connect" on.
class SiteFile : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool MD5ENC_InProgress READ MD5ENC_InProgress NOTIFY MD5ENC_InProgressChanged)
public:
    static constexpr const char *HeaderTitle = "| KORVO-8: DO NOT MANIPULATE SITE DATA BELOW |";
    static constexpr const char *Signature = "STE";
    enum HeaderText { Title = 0, SavedAt = 1, Identification = 3, Notice = 4, KeyVerifier = 5 };
    // The version record's major number of the sealed form; the older form has 0.
    static constexpr quint8 SealedMajor = 2;

    enum class LoadResult {
        NoFile,       // no name, or no such file: nothing happens
        NotSiteFile,  // "Not a valid Site Configuration File" in the message log
        WrongKey,     // "Invalid security key. ..." shown; the site keeps its settings
        ImportFailed, // "Unable to import <file>" shown; the site keeps its settings
        Busy,         // another site file is being saved or loaded: nothing happens
        Loaded,
    };

    // What reading the container of a site file found.
    enum class ContainerResult {
        Ok,
        NotSiteFile, // no complete header, or the header of another kind of file
        WrongKey,    // the header's verifier was made from another key
        Damaged,     // the key fits but the check value does not, or the file ends inside it
    };
    enum class ContainerForm { Sealed, Old };

    SiteFile(Program &program, SiteExport &exporter, QObject *parent = nullptr);

    // "loaded", "wrong security key", ...: a load's outcome in a few words.
    static QString loadResultText(LoadResult result);

    // The container alone, around an export text already in memory; the save and the load
    // below and the command-line client all go through these two.
    static bool writeContainer(const QByteArray &text, QIODevice &target, const QString &securityKey,
                               const QDateTime &savedAt, const modMD5Shell::Progress &progress = {});
    // `text` is filled only when the result is Ok; `form` tells which form the file has.
    static ContainerResult readContainer(QIODevice &source, const QString &securityKey, QByteArray &text,
                                         const modMD5Shell::Progress &progress = {}, ContainerForm *form = nullptr);

    // Saving writes to the site's own path only when asked to overwrite and that file exists.
    static bool needsSaveDialog(const SiteRecord &record, bool overWrite);
    // The site's path, or its label when it has none.
    QString proposedSaveName(int siteIndex) const;

    // While a save or a load runs (the event loop runs inside both), MD5ENC_InProgress is true
    // and the sites must stay as they are: the running one writes into its site's record.

    // Saves the site into `path` (which becomes its file path). False when the path is empty,
    // a save is already running, or the file cannot be written; an existing file then stays.
    bool SaveSite(int siteIndex, const QString &path, const QString &securityKey,
                  const modMD5Shell::Progress &progress = {});

    LoadResult LoadSite(int siteIndex, const QString &filename, const QString &securityKey,
                        const modMD5Shell::Progress &progress = {});

    bool MD5ENC_InProgress() const { return m_inProgress; }

signals:
    void MD5ENC_InProgressChanged(bool inProgress);

private:
    void setInProgress(bool inProgress);
    void unableToImport(const QString &filename);
    LoadResult loadInto(int siteIndex, const QString &filename, const QString &securityKey,
                        const modMD5Shell::Progress &progress);
    static ContainerResult readOldBody(QIODevice &source, qint64 start, const ContainerHeader &header,
                                       const QString &securityKey, QByteArray &text, const modMD5Shell::Progress &progress);
    bool isProgramFolder(const QString &folder) const;
    static void removeStalePlainTexts(const QString &folder);

    Program &m_program;
    SiteExport &m_exporter;
    bool m_inProgress = false;
};
