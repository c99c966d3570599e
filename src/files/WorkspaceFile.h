#pragma once

#include "WindowPlacement.h"

#include <QString>
#include <QStringList>

class Program;
class WorkspaceHost;
class WorkspaceOptions;

// Loads and saves workspace files: the site files of the tabs, the selected tab, the main
// window, the multi-meter view, the open meter and virtual-meter windows and the script list.
//
// A site whose file path is DoNotSave is no part of the workspace. Saving replaces the file
// whole; loading a file that is not a workspace changes nothing and forgets the name, so that
// the next save cannot overwrite it.
class WorkspaceFile
{
public:
    static constexpr const char *DoNotSave = "DONOTSAVE";
    // More tabs than this in a file are taken as a damaged file.
    static constexpr int MaxSites = 256;

    WorkspaceFile(Program &program, WorkspaceOptions &options, WorkspaceHost &host);

    void LoadWorkspace(const QString &filename);
    // An empty name, or a file that does not exist, asks for one. False when nothing was saved.
    bool saveWorkspace(const QString &filename);

    // Writes a workspace of these site files and nothing more, for a home prepared outside the
    // program; false when it could not be written.
    static bool writeSiteList(const QString &filename, const QStringList &siteFiles);

    // The file dialogs of every kind: the chosen path or "", and for opening only a path that exists.
    QString GetSaveFileName(int dType, const QString &sfile);
    QString getLoadFileName(int dType);

private:
    bool read(const QString &filename);
    void readSites(const QString &filename, int count);
    void readWindows(const QString &filename, const QString &section, bool virtualMeters);
    void readScripts(const QString &filename);
    void placeWindows(const QString &filename);
    bool write(const QString &filename);

    Program &m_program;
    WorkspaceOptions &m_options;
    WorkspaceHost &m_host;
    // The last normal-state places, kept for a window saved while minimized or maximized.
    WindowPlacement m_mainPlacement;
    WindowPlacement m_multiViewPlacement;
};
