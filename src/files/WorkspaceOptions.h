#pragma once

#include <QString>
#include <QtGlobal>

class Program;

// The workspace half of the options file: which workspace opens at start. The other keys of the
// same section ("LastUser", "LCDFont") belong to other owners and are left as they stand.
class WorkspaceOptions
{
public:
    enum LoadOption : qint32 { LoadNew = 0, LoadMostRecent = 1, LoadDefined = 2 };

    static constexpr const char *Section = "KorvoController";
    static constexpr const char *NewWorkspaceName = "New Workspace.kws";

    explicit WorkspaceOptions(Program &program);

    // Creates the data folder, and the options file with its defaults (most recent workspace,
    // no paths) when it does not exist.
    void initialise();
    // Reads the options file and sets the current workspace for the start: the defined one,
    // the last one, or none, by the load option. An unreadable option means the most recent.
    void LoadWSO();

    qint32 KWSOption() const { return m_option; }
    QString WSOCurKWSFile() const { return m_current; }
    QString WSODefKWSFile() const { return m_defined; }
    // Each setter writes the options file at once; false when it could not be written.
    bool setKWSOption(qint32 option);
    bool setWSOCurKWSFile(const QString &path);
    bool setWSODefKWSFile(const QString &path);

    bool save() const;

    // A reader that must not change what the desktop program opens next (the headless monitor)
    // keeps the options in memory only: the setters and save() then write nothing.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

private:
    Program &m_program;
    qint32 m_option = LoadMostRecent;
    QString m_current;
    QString m_defined;
    bool m_readOnly = false;
};
