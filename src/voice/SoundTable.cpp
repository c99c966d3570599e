/*
 * Keeps the editable word table, one Row per VoiceWords word. Every row's sound list is padded to
 * a shared column count whose last column is always empty. populate builds rows from a definition
 * file or from the default labels. definitions() turns the rows back into a file list, plus label
 * entries that point into that list by index. The editing methods change cells and then widen
 * every row when the last column fills.
 */
#include "SoundTable.h"

#include "VoiceWords.h"

#include <QDir>
#include <QFileInfo>

SoundTable::SoundTable()
{
    loadDefaultLabels();
}

void SoundTable::loadDefaultLabels()
{
    populate({});
}

void SoundTable::populate(const SoundDefinitions &definitions)
{
    const QStringList &defaults = VoiceWords::defaultLabels();
    // Joining every entry gives an empty string only when there are no entries or all of them are
    // empty, and in either case the defaults are used.
    const bool useDefaults = definitions.labelEntries.join(QString()).isEmpty();
    // Every row is rebuilt from nothing, so no sound from an earlier table is kept.
    m_rows.assign(size_t(VoiceWords::Count), Row{});
    m_soundColumns = 1;
    for (int r = 0; r < VoiceWords::Count; ++r) {
        Row &row = m_rows[size_t(r)];
        // Rows the file does not reach keep their default names.
        const bool fromFile = !useDefaults && r < definitions.labelEntries.size();
        // An entry such as "Hello", a sound separator, "3", another sound separator, "7" becomes
        // the label Hello with sounds files[3] and files[7].
        const QStringList parts = fromFile ? definitions.labelEntries[r].split(SoundDefinitions::SoundSeparator)
                                           : QStringList{defaults[r]};
        row.label = parts[0];
        row.labelSource = row.label;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            bool ok = false;
            const int index = parts[i].toInt(&ok);
            // An index that names no file of the list is a damaged entry: the sound is left out.
            if (ok && index >= 0 && index < definitions.files.size() && !definitions.files[index].isEmpty())
                row.sounds << definitions.files[index];
        }
        // The count is one more than the longest row. For example, a row with 2 sounds makes 3
        // columns, which keeps a free cell for the next file.
        m_soundColumns = std::max<int>(m_soundColumns, int(row.sounds.size()) + 1);
    }
    for (Row &row : m_rows) {
        while (row.sounds.size() < m_soundColumns)
            row.sounds << QString();
    }
}

SoundDefinitions SoundTable::definitions(const QString &lastDir) const
{
    SoundDefinitions d;
    d.lastDir = lastDir;
    // Every non-empty cell is listed in row and column order, duplicates included, so the list can
    // be longer than the number of distinct files.
    for (const Row &row : m_rows) {
        for (const QString &s : row.sounds) {
            if (!s.isEmpty())
                d.files << s;
        }
    }
    // The list is padded with empty names up to rows times columns.
    const int cells = rowCount() * m_soundColumns;
    while (d.files.size() < cells)
        d.files << QString();
    for (const Row &row : m_rows) {
        QString entry = row.labelSource;
        for (const QString &s : row.sounds) {
            if (s.isEmpty())
                continue;
            // Each sound points at the first path equal to it, ignoring case. If row 0 holds
            // "A.wav" and row 1 holds "a.WAV", both entries get index 0.
            const auto first = std::find_if(d.files.cbegin(), d.files.cend(),
                                            [&](const QString &f) { return f.compare(s, Qt::CaseInsensitive) == 0; });
            entry += SoundDefinitions::SoundSeparator + QString::number(first - d.files.cbegin());
        }
        d.labelEntries << entry;
    }
    return d;
}

// row() uses at(), so an out-of-range r throws instead of reading past the rows.
QStringList SoundTable::soundsOf(int r) const
{
    QStringList sounds;
    for (const QString &s : row(r).sounds) {
        if (!s.isEmpty())
            sounds << s;
    }
    return sounds;
}

QString SoundTable::fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

bool SoundTable::isSoundFile(const QString &path)
{
    // The definition file separates its entries with these characters; a name holding one
    // could not be stored.
    if (path.contains(SoundDefinitions::EntrySeparator) || path.contains(SoundDefinitions::SoundSeparator))
        return false;
    return path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive)
           || path.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive);
}

void SoundTable::growColumnsFor(int soundIndex)
{
    // A sound placed before the last column needs no new column.
    if (soundIndex < m_soundColumns - 1)
        return;
    // Filling index 2 of 3 columns makes 4 columns, so one empty cell is kept at the end of every
    // row.
    m_soundColumns = soundIndex + 2;
    for (Row &row : m_rows) {
        while (row.sounds.size() < m_soundColumns)
            row.sounds << QString();
    }
}

bool SoundTable::addSoundFile(int r, int column, const QString &path)
{
    if (r < 0 || r >= rowCount() || column < 0 || !isSoundFile(path))
        return false;
    Row &row = m_rows[size_t(r)];
    // A drop on the word or label column replaces the label, shows only the file name, and keeps
    // the full path for saving.
    if (column < FirstSoundColumn) {
        row.label = fileName(path);
        row.labelSource = path;
        return true;
    }
    // The target is clamped to the last column and moved left to the first empty cell. With sounds
    // "x", "", "" a drop on column 4 is stored at index 1, so no gap is left.
    int index = std::min(column - FirstSoundColumn, m_soundColumns - 1);
    const qsizetype firstEmpty = row.sounds.indexOf(QString());
    if (firstEmpty >= 0 && firstEmpty < index)
        index = int(firstEmpty);
    row.sounds[index] = path;
    growColumnsFor(index);
    return true;
}

void SoundTable::assignDefaultFileNames(const QStringList &folderFiles)
{
    // Clears every sound and label back to the defaults before any file is assigned.
    loadDefaultLabels();
    for (const QString &path : folderFiles) {
        const QString name = fileName(path);
        bool ok = false;
        // The last four characters, the extension, are cut off, so "143.wav" gives word 143. Names
        // that are not a whole number are skipped.
        const int word = name.left(name.size() - 4).toInt(&ok);
        if (ok && word >= 0 && word < rowCount())
            addSoundFile(word, FirstSoundColumn, path);
    }
}

void SoundTable::replaceFolder(const QString &folder)
{
    const QDir dir(folder);
    for (Row &row : m_rows) {
        for (QString &s : row.sounds) {
            if (!s.isEmpty())
                s = QDir::cleanPath(dir.filePath(fileName(s)));
        }
    }
}
