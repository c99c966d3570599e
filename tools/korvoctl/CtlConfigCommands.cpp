/*
 * Runs export, import and config against a connected unit, and each of their paths begins with a
 * whole download through WaitedConfigTransfer into the site's EEPROM and serial-EEPROM images.
 * Export and config download then write those images out through SiteExport. Import and config
 * upload read a file over them with importFile and then write back through the transfer's upload
 * in the chosen mode. Config diff keeps copies of the downloaded images, imports the file, and
 * compares the two item by item. The --events-only forms of export and import are handed to
 * CtlEventCommands.
 */
#include "CtlConfigCommands.h"

#include "WaitedConfigTransfer.h"
#include "CtlEventCommands.h"
#include "ItemDiff.h"
#include "KorvoCtl.h"
#include "Program.h"
#include "Site.h"
#include "SiteExport.h"

CtlConfigCommands::CtlConfigCommands(const CtlArguments &arguments, Program &program, Site &site, KorvoCtl &line,
                                     QTextStream &out)
    : m_args(arguments), m_program(program), m_site(site), m_line(line), m_out(out)
{
}

bool CtlConfigCommands::handles(const QString &command)
{
    return command == QLatin1String("export") || command == QLatin1String("import") || command == QLatin1String("config");
}

int CtlConfigCommands::run()
{
    if (m_args.command == QLatin1String("export"))
        return exportSite();
    if (m_args.command == QLatin1String("import"))
        return importSite();
    return config();
}

std::optional<CtlConfigCommands::TransferFile> CtlConfigCommands::transferFile() const
{
    TransferFile file;
    // The flags may stand before or after the one path, and repeating a flag does no harm. An
    // unknown "--" option or a second path makes the whole form invalid: "a.txt --full" gives path
    // a.txt with full set, while "a.txt b.txt" gives nullopt.
    for (const QString &a : m_args.args) {
        if (a == QLatin1String("--full"))
            file.full = true;
        else if (a == QLatin1String("--events-only"))
            file.eventsOnly = true;
        else if (a.startsWith(QLatin1String("--")) || !file.path.isEmpty())
            return std::nullopt;
        else
            file.path = a;
    }
    if (file.path.isEmpty())
        return std::nullopt;
    return file;
}

bool CtlConfigCommands::downloadWhole(WaitedConfigTransfer &transfer)
{
    const WaitedConfigTransfer::Result read = transfer.download();
    if (read.whole())
        return true;
    // This count line is printed only when the download was partial, so it comes before any
    // "written=0 items" line that the caller adds.
    m_out << "items=" << read.done << " failed=" << read.missed << "\n";
    return false;
}

int CtlConfigCommands::exportSite()
{
    const auto file = transferFile();
    if (!file)
        return m_line.badArguments(QStringLiteral("export FILE [--full] [--events-only]"));
    // The configuration download does not read the event area: the events come from the unit's
    // own event transfer.
    if (file->eventsOnly)
        return CtlEventCommands(m_args, m_program, m_site, m_line, m_out).download(file->path);
    return download(*file);
}

int CtlConfigCommands::importSite()
{
    const auto file = transferFile();
    if (!file)
        return m_line.badArguments(QStringLiteral("import FILE [--full] [--events-only]"));
    if (file->eventsOnly)
        return CtlEventCommands(m_args, m_program, m_site, m_line, m_out).upload(file->path, true);
    // Import takes no --mode: it always writes by TransferMode::UploadChanges, with the flag of
    // UploadChoice off.
    return upload(*file, UploadChoice{TransferMode::UploadChanges, false});
}

int CtlConfigCommands::config()
{
    static const QString form = QStringLiteral("config download FILE | config upload FILE [--mode changes|config|"
                                               "labels|all|all32|factory] | config diff FILE");
    const QStringList &a = m_args.args;
    const QString verb = a.value(0);
    // Both the verb and FILE are required, and FILE must not look like an option. For example,
    // "config upload --mode all" is refused here before the mode is ever read.
    if (a.size() < 2 || a[1].startsWith(QLatin1String("--")))
        return m_line.badArguments(form);
    // Config has no --full or --events-only, so the file keeps their defaults of false.
    const TransferFile file{a[1]};
    if (verb == QLatin1String("download") && a.size() == 2)
        return download(file);
    if (verb == QLatin1String("diff") && a.size() == 2)
        return diff(file);
    if (verb != QLatin1String("upload"))
        return m_line.badArguments(form);
    UploadChoice choice{TransferMode::UploadChanges, false};
    // Upload accepts exactly two forms: FILE alone, or FILE --mode NAME. Any other count, such as
    // three arguments, is refused, and so is a NAME that uploadChoiceFromName does not know.
    if (a.size() == 4 && a[2] == QLatin1String("--mode")) {
        const auto named = uploadChoiceFromName(a[3]);
        if (!named)
            return m_line.badArguments(form);
        choice = *named;
    } else if (a.size() != 2) {
        return m_line.badArguments(form);
    }
    return upload(file, choice);
}

int CtlConfigCommands::download(const TransferFile &file)
{
    WaitedConfigTransfer transfer(m_program, m_site);
    // A text holding defaults where the unit did not answer would put them into the unit at
    // the next upload: an incomplete download writes no file.
    if (!downloadWhole(transfer))
        return KorvoCtl::ExitRefused;
    SiteExport exporter(m_program);
    if (!exporter.ExportSite(file.full, file.path, m_site.SiteIndex(), file.eventsOnly))
        return KorvoCtl::ExitRefused;
    // The count comes from the transfer's download, not from the export.
    m_out << "items=" << transfer.transfer().doneItems() << "\n";
    return KorvoCtl::ExitOk;
}

int CtlConfigCommands::upload(const TransferFile &file, UploadChoice choice)
{
    // The unit's configuration first: "changes" compares with it, and every other mode needs
    // the unit's hardware and chassis that it brings.
    WaitedConfigTransfer transfer(m_program, m_site);
    if (!downloadWhole(transfer)) {
        m_out << "written=0 items\n";
        return KorvoCtl::ExitRefused;
    }
    // A file that does not read to its end leaves the images as downloaded: nothing to write.
    if (!importFile(file)) {
        m_out << "written=0 items\n";
        return KorvoCtl::ExitRefused;
    }
    // The written count is printed even when part of the upload failed, and the failed count is
    // added only when it is above zero. For example, "written=12 items failed=3" exits refused.
    const WaitedConfigTransfer::Result written = transfer.upload(choice);
    m_out << "written=" << written.done << " items";
    if (written.missed > 0)
        m_out << " failed=" << written.missed;
    m_out << "\n";
    return written.whole() ? KorvoCtl::ExitOk : KorvoCtl::ExitRefused;
}

bool CtlConfigCommands::importFile(const TransferFile &file)
{
    // What the unit reported of itself stays: a file made from another unit must not change
    // the chassis or the firmware the transfer goes by.
    const EEPromImage unit = m_site.eeprom();
    SiteExport exporter(m_program);
    // When the import fails, the images may already be partly overwritten, but nothing has been
    // sent to the unit.
    if (!exporter.ImportSite(file.full, file.path, m_site.SiteIndex(), file.eventsOnly))
        return false;
    EEPromImage &ee = m_site.eeprom();
    ee.ExpansionCount = unit.ExpansionCount;
    ee.FirmWareVersionMajor = unit.FirmWareVersionMajor;
    ee.FirmWareVersionMinor = unit.FirmWareVersionMinor;
    return true;
}

int CtlConfigCommands::diff(const TransferFile &file)
{
    WaitedConfigTransfer transfer(m_program, m_site);
    if (!downloadWhole(transfer))
        return KorvoCtl::ExitRefused;
    // The copies hold the unit's state after the download. The import that follows overwrites the
    // live images, so ItemDiff compares these copies (unit) with the live images (file).
    const EEPromImage unitEE = m_site.eeprom();
    const SEEPromImage unitSEE = m_site.seeprom();
    const TransferScope scope{m_site.GetHWID(), m_site.CurExpanNum(), false};
    if (!importFile(file))
        return KorvoCtl::ExitRefused;
    // Each difference prints one line. When there are no differences nothing is printed, and the
    // exit is still ExitOk.
    for (const ItemDiff::Difference &d :
         ItemDiff::between(m_program, scope, m_site.GetPCBRev(), unitEE, unitSEE, m_site.eeprom(), m_site.seeprom()))
        m_out << QStringLiteral("item=%1 channel=%2 unit=%3 file=%4").arg(d.item).arg(d.channel).arg(d.unit, d.file)
              << "\n";
    return KorvoCtl::ExitOk;
}
