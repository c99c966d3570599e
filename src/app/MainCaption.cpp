#include "MainCaption.h"

#include "Program.h"

namespace MainCaption {

QString initial()
{
    return Program::versionText();
}

QString forWorkspace(const QString &workspacePath)
{
    // Workspace paths may come from files written on either kind of system.
    qsizetype cut = workspacePath.lastIndexOf(QLatin1Char('\\'));
    if (cut < 0)
        cut = workspacePath.lastIndexOf(QLatin1Char('/'));
    return workspacePath.mid(cut + 1) + QStringLiteral(" - ") + Program::versionText();
}

} // namespace MainCaption
