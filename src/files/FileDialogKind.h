#pragma once

#include <QString>

class Program;

// What one of the program's file dialogs shows: every kind of file the program saves or opens
// has its own title, filter, proposed name and folder. The window side draws the dialog from it;
// the save dialog asks before overwriting, neither shows the read-only box.
struct FileDialogKind
{
    enum Kind { Workspace = 0, Site = 1, Sound = 2, Log = 3, Export = 4, Bitmap = 5, Firmware = 6, Script = 7 };

    QString title;
    QString filter;            // "Description|pattern|Description|pattern..."
    QString fileName;          // offered without its extension
    QString defaultExtension;
    int filterIndex = 1;       // 1-based entry of the filter selected at first
    QString folder;

    // The save dialog of a kind, offering `givenName` (or the kind's own name when empty).
    static FileDialogKind forSave(int kind, const QString &givenName, const Program &program);
    // The open dialog of a kind; a kind without an open dialog gives an empty title.
    static FileDialogKind forOpen(int kind, const Program &program);
    bool exists() const { return !title.isEmpty(); }
};
