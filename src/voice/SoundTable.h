#pragma once

#include "SoundDefinitionFile.h"

#include <QString>
#include <QStringList>

#include <vector>

// The word table the voice window edits: one row per word with its label and the full paths of
// its sounds, played and uploaded in column order. The window shows file names only; the paths
// are what a save stores.
class SoundTable
{
public:
    // Columns as the window shows them: the word number, the label, then the sounds "1", "2", ...
    static constexpr int WordColumn = 0;
    static constexpr int LabelColumn = 1;
    static constexpr int FirstSoundColumn = 2;

    struct Row
    {
        QString label;       // shown in "Sound Label"
        QString labelSource; // what a save stores as the label (a file dropped on it keeps its path)
        QStringList sounds;  // full paths; "" for an empty cell; one per sound column
    };

    SoundTable();

    // PopulateSoundDataList: rows from a definition file (its default labels when it has none).
    void populate(const SoundDefinitions &definitions);
    // LoadDefaultLabels: the default labels and no sounds.
    void loadDefaultLabels();
    // The definitions a save writes: file list rebuilt from the cells, each row pointing at the
    // first equal path (case aside).
    SoundDefinitions definitions(const QString &lastDir) const;

    int rowCount() const { return int(m_rows.size()); }
    // Sound columns; the last one is always left empty for the next file.
    int soundColumns() const { return m_soundColumns; }
    const Row &row(int r) const { return m_rows.at(size_t(r)); }
    // The files of a row that are set, in order (an empty cell ends nothing: later cells count).
    QStringList soundsOf(int r) const;
    static QString fileName(const QString &path);

    // AddSoundFileToList: a .wav or .mp3 dropped on (row, column). False when nothing changed.
    bool addSoundFile(int r, int column, const QString &path);
    // Assign default file names: every file of `folderFiles` named after a word number
    // ("143.wav") becomes that word's only sound; everything else is cleared.
    void assignDefaultFileNames(const QStringList &folderFiles);
    // Replace folder name with current folder: every sound keeps its file name in `folder`.
    void replaceFolder(const QString &folder);

    static bool isSoundFile(const QString &path);

private:
    void growColumnsFor(int soundIndex);

    std::vector<Row> m_rows;
    int m_soundColumns = 1;
};
