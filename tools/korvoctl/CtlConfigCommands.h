#pragma once

#include "CtlArguments.h"
#include "TransferMode.h"

#include <QTextStream>
#include <optional>

class WaitedConfigTransfer;
class KorvoCtl;
class Program;
class Site;

// The korvoctl commands that move a unit's configuration through the program's own transfer:
// export and import of the site export text, and config download, upload and diff.
class CtlConfigCommands
{
public:
    CtlConfigCommands(const CtlArguments &arguments, Program &program, Site &site, KorvoCtl &line, QTextStream &out);

    static bool handles(const QString &command);
    int run();

private:
    struct TransferFile
    {
        QString path;
        bool full = false;
        bool eventsOnly = false;
    };
    // FILE [--full] [--events-only] of export and import.
    std::optional<TransferFile> transferFile() const;

    int exportSite();
    int importSite();
    int config();
    int download(const TransferFile &file);
    int upload(const TransferFile &file, UploadChoice choice);
    int diff(const TransferFile &file);
    // Downloads the unit's whole configuration into the site's images; false, having said how
    // much arrived, when part of it did not.
    bool downloadWhole(WaitedConfigTransfer &transfer);
    // FILE read into the site's images as import reads it; false when it does not read whole.
    bool importFile(const TransferFile &file);

    const CtlArguments &m_args;
    Program &m_program;
    Site &m_site;
    KorvoCtl &m_line;
    QTextStream &m_out;
};
