#pragma once

#include <QList>
#include <QString>

// Several INI values written as one change: they are applied to a copy of the file (or to an
// empty file) beside it, and the copy replaces the file only when every value was stored. So
// the file is written whole or not at all, and a refused value leaves it as it stood.
class IniBatch
{
public:
    enum class Start { FromFile, Empty };

    IniBatch(const QString &file, Start start);

    void set(const QString &section, const QString &key, const QString &value);
    // False, with the file unchanged, when any value was refused or the file could not be replaced.
    bool commit() const;

private:
    struct Entry
    {
        QString section;
        QString key;
        QString value;
    };

    QString m_file;
    Start m_start;
    QList<Entry> m_entries;
};
