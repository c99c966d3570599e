/*
 * Builds the settings of a file dialog for saving or opening one kind of file, from a table of
 * texts indexed by the kind number. The settings are the title, filter, suggested name, default
 * extension and folder, plus a filter index for logs. forSave and forOpen both return a default
 * FileDialogKind when the kind has no row, and forOpen also does so when the row has no open
 * title. Folders come from the Program passed in.
 */
#include "FileDialogKind.h"

#include "Program.h"

#include <QFileInfo>

namespace {

struct KindText
{
    const char *saveTitle;
    const char *openTitle;
    const char *saveFilter;
    const char *openFilter;
    const char *defaultName;
    const char *extension;
};

// A row's position is the kind number that textOf looks up, and each filter lists label and
// pattern pairs separated by "|". The bitmap row has no open texts and the log row has no
// extension, which forSave sets itself.
constexpr KindText Kinds[] = {
    {"Save Workspace File As", "Open Workspace File", "Korvo Workspace Files (*.KWS)|*.kws|All Files (*.*)|*.*",
     "Korvo Workspace Files (*.KWS)|*.kws|All Files (*.*)|*.*", "New Workspace File.kws", "kws"},
    {"Save Site Configuration File As", "Open Site Configuration File",
     "Korvo Site Files (*.STE)|*.ste|All Files (*.*)|*.*", "Korvo Site Files (*.STE)|*.ste|All Files (*.*)|*.*",
     "New Site File.ste", "ste"},
    {"Save Sound Data File As", "Open Sound Data File", "Korvo Sound Files (*.VSF)|*.vsf|All Files (*.*)|*.*",
     "Korvo Sound Files (*.VSF)|*.vsf|All Files (*.*)|*.*", "New Sound Definition File.vsf", "vsf"},
    {"Save Log File As", "Open Log File",
     "Korvo Log Files (TXT)|*.txt|Korvo Log Files (HTML)|*.html|Korvo Log Files (RTF)|*.rtf|All Files (*.*)|*.*",
     "Korvo Log Files (TXT, HTML)|*.txt;*.html|All Files (*.*)|*.*", "New Korvo Log File.html", ""},
    {"Save Export File As", "Open Exported File", "Korvo Exported Files (*.txt)|*.txt|All Files (*.*)|*.*",
     "Korvo Exported Files (*.TXT)|*.txt|All Files (*.*)|*.*", "New Korvo Export File.txt", "txt"},
    {"Save Bitmap File As", "", "Bitmap Files (*.bmp)|*.bmp|All Files (*.*)|*.*", "", "New Korvo Bitmap.bmp", "bmp"},
    {"Save Encoded HEX File As", "Firmware file to upload", "Korvo FW Flash Files (*.KFF)|*.kff|All Files (*.*)|*.*",
     "Korvo FW Flash Files (*.KFF)|*.kff|All Files (*.*)|*.*", "New Korvo FW File.kff", "kff"},
    {"Save Script File As", "Script File", "Korvo Script Files (*.txt)|*.txt|All Files (*.*)|*.*",
     "Script Files (*.TXT)|*.txt|All Files (*.*)|*.*", "New Script File.txt", "txt"},
};

const KindText *textOf(int kind)
{
    return (kind >= 0 && kind < int(std::size(Kinds))) ? &Kinds[kind] : nullptr;
}

// Cuts off the text after the last dot, together with the dot: "report.v2.html" gives "report.v2",
// while "notes" and "archive." stay as they are.
QString withoutExtension(const QString &name)
{
    const QFileInfo info(name);
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
}

} // namespace

FileDialogKind FileDialogKind::forSave(int kind, const QString &givenName, const Program &program)
{
    const KindText *text = textOf(kind);
    if (!text)
        return {};
    // An empty name falls back to the kind's default, so an unnamed log starts from "New Korvo Log
    // File.html" and ends up on the HTML filter.
    const QString name = givenName.isEmpty() ? QString::fromLatin1(text->defaultName) : givenName;
    FileDialogKind dialog;
    dialog.title = QString::fromLatin1(text->saveTitle);
    dialog.filter = QString::fromLatin1(text->saveFilter);
    dialog.fileName = withoutExtension(name);
    dialog.defaultExtension = QString::fromLatin1(text->extension);
    dialog.folder = program.dataDirectory();
    if (kind == Log) {
        // A log is saved in the form its name asks for; a name that asks for none is text.
        const QString asked = QFileInfo(name).suffix().toLower();
        const bool known = asked == QLatin1String("txt") || asked == QLatin1String("html") || asked == QLatin1String("rtf");
        // Any other suffix is kept and ".txt" is appended: "day.log" becomes "day.log.txt" with
        // filter 1.
        dialog.fileName = known ? withoutExtension(name) : name + QStringLiteral(".txt");
        dialog.defaultExtension = known ? asked : QStringLiteral("txt");
        // Indices count from 1 in the order of the log save filter (TXT, HTML, RTF), so "day.HTML"
        // gives the name "day", the extension "html" and index 2.
        dialog.filterIndex = dialog.defaultExtension == QLatin1String("html") ? 2
                             : dialog.defaultExtension == QLatin1String("rtf") ? 3
                                                                               : 1;
    }
    return dialog;
}

FileDialogKind FileDialogKind::forOpen(int kind, const Program &program)
{
    const KindText *text = textOf(kind);
    if (!text || !*text->openTitle)
        return {};
    FileDialogKind dialog;
    dialog.title = QString::fromLatin1(text->openTitle);
    dialog.filter = QString::fromLatin1(text->openFilter);
    dialog.defaultExtension = QString::fromLatin1(text->extension);
    // Scripts open from the scripts folder, and every other kind opens from the data folder.
    dialog.folder = kind == Script ? program.scriptsDirectory() : program.dataDirectory();
    return dialog;
}
