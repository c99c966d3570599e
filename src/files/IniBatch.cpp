/*
 * Applies a queue of INI values to a temporary copy and then swaps the copy in for the target.
 * set() only records the entries. commit() builds the copy from the target's bytes when the start
 * is FromFile and the target exists, and leaves it empty otherwise. It then stores each entry
 * through WriteIniValue in the order given and renames the copy over the target.
 */
#include "IniBatch.h"

#include "IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

IniBatch::IniBatch(const QString &file, Start start)
    : m_file(file)
    , m_start(start)
{
}

void IniBatch::set(const QString &section, const QString &key, const QString &value)
{
    m_entries.append({section, key, value});
}

bool IniBatch::commit() const
{
    const QFileInfo target(m_file);
    // The copy sits in the target's own folder, hidden by the leading dot, because rename() cannot
    // move a file between file systems.
    QTemporaryFile copy(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!copy.open())
        return false;
    if (m_start == Start::FromFile && target.exists()) {
        QFile original(m_file);
        if (!original.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = original.readAll();
        // A read error or a short write stops the commit, and the temporary copy is removed when
        // it goes out of scope.
        if (original.error() != QFileDevice::NoError || copy.write(bytes) != bytes.size())
            return false;
    }
    copy.close();
    for (const Entry &entry : m_entries) {
        // Each value rewrites the whole copy, so the first value that is refused stops the batch
        // before the target is touched.
        if (WriteIniValue(entry.section, entry.key, entry.value, copy.fileName()) != 1)
            return false;
    }
    // rename() replaces the target in one step, so a reader never sees half a file.
    if (std::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(m_file).constData()) != 0)
        return false;
    // The copy now lives under the target's name, so the temporary file must no longer delete it
    // when it is destroyed.
    copy.setAutoRemove(false);
    return true;
}
