/*
 * Keeps the workspace start-up choice, the last workspace and the defined workspace in the options
 * file. initialise() prepares the folder and a default file, LoadWSO() reads the file back, and
 * each setter changes memory and then rewrites the file through save(). Read-only mode leaves the
 * file alone: nothing is created or written, but the values in memory still change.
 */
#include "WorkspaceOptions.h"

#include "IniBatch.h"
#include "IniFile.h"
#include "Program.h"

#include <QDir>
#include <QFile>

namespace {

const QString KeyOption = QStringLiteral("KWSLoadOption");
const QString KeyLast = QStringLiteral("KWSLastFile");
const QString KeyDefined = QStringLiteral("KWSDefFile");

} // namespace

WorkspaceOptions::WorkspaceOptions(Program &program)
    : m_program(program)
{
}

void WorkspaceOptions::initialise()
{
    // A read-only reader must not create the folder or the file, so it returns before either is
    // touched.
    if (m_readOnly)
        return;
    // The folder is made first so that save() below has a place to write; an existing options file
    // is never reset to defaults.
    QDir().mkpath(m_program.dataDirectory());
    if (QFile::exists(m_program.optionsFile()))
        return;
    m_option = LoadMostRecent;
    m_current.clear();
    m_defined.clear();
    save();
}

void WorkspaceOptions::LoadWSO()
{
    const QString file = m_program.optionsFile();
    const QString section = QString::fromLatin1(Section);
    bool ok = false;
    const int option = ReadIniValue(section, KeyOption, file).trimmed().toInt(&ok);
    // Only 0, 1 and 2 are accepted; "7", "" or "x" fall back to the most recent workspace. The log
    // entry is made only when the file exists, because a missing file is not an error.
    if (ok && option >= LoadNew && option <= LoadDefined) {
        m_option = option;
    } else {
        m_option = LoadMostRecent;
        if (QFile::exists(file))
            m_program.WriteErrorLog(QStringLiteral("Options file %1: unreadable %2, the most recent workspace is loaded")
                                        .arg(file, KeyOption));
    }
    m_current = ReadIniValue(section, KeyLast, file);
    m_defined = ReadIniValue(section, KeyDefined, file);
    // The last file is read even for LoadNew and then dropped, so m_current ends as the defined
    // path, the last path or empty.
    if (m_option == LoadDefined)
        m_current = m_defined;
    else if (m_option == LoadNew)
        m_current.clear();
}

bool WorkspaceOptions::setKWSOption(qint32 option)
{
    // The value in memory changes even when the write fails or the options are read-only.
    m_option = option;
    return save();
}

bool WorkspaceOptions::setWSOCurKWSFile(const QString &path)
{
    m_current = path;
    return save();
}

bool WorkspaceOptions::setWSODefKWSFile(const QString &path)
{
    m_defined = path;
    return save();
}

bool WorkspaceOptions::save() const
{
    if (m_readOnly)
        return true;
    const QString section = QString::fromLatin1(Section);
    // The batch starts from what the file already holds, so the other owners' keys in the section
    // are kept.
    IniBatch batch(m_program.optionsFile(), IniBatch::Start::FromFile);
    batch.set(section, KeyOption, QString::number(m_option));
    batch.set(section, KeyLast, m_current);
    batch.set(section, KeyDefined, m_defined);
    if (batch.commit())
        return true;
    m_program.WriteErrorLog(QStringLiteral("Unable to write the options file %1").arg(m_program.optionsFile()));
    return false;
}
