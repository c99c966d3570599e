#pragma once

#include <QString>

// What the options window needs from the rest of the program: the workspace start option and
// files kept by the file object (each setter writes the options file), the workspace file
// dialog, and redrawing every site when the display font changes.
class ProgramOptionsHost
{
public:
    virtual ~ProgramOptionsHost() = default;

    // 0 "Load new workspace", 1 "Load most recent workspace", 2 "Load the following workspace:".
    virtual int KWSOption() const = 0;
    virtual void setKWSOption(int option) = 0;
    virtual QString WSOCurKWSFile() const = 0;
    virtual void setWSODefKWSFile(const QString &path) = 0;
    // The open dialog for workspace files; "" when nothing was chosen.
    virtual QString chooseWorkspaceFile() = 0;
    virtual void refreshAllSites() = 0;
};
