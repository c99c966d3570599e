#pragma once

#include <QString>

// The main window's caption: the version text, and once a workspace has been loaded or saved,
// the workspace's file name in front of it.
namespace MainCaption {

QString initial();
QString forWorkspace(const QString &workspacePath);

} // namespace MainCaption
