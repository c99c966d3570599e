#pragma once

#include <QList>
#include <QString>

struct WorkspaceScriptRow;

// The scripts the runner runs: file, whether it is enabled, its interval in seconds (0..60)
// and the counter that tells when it is due next.
class ScriptList
{
public:
    static constexpr int TickSeconds = 5;
    static constexpr int MaxInterval = 60;
    static constexpr int NewInterval = 60;
    static inline const QString Placeholder = QStringLiteral("Click Browse... to load a script file.");

    struct Row
    {
        QString file = Placeholder;
        bool enabled = false;
        int interval = NewInterval;
        int counter = NewInterval;
    };

    int count() const { return int(m_rows.size()); }
    const Row &row(int index) const { return m_rows.at(index); }
    bool contains(int index) const { return index >= 0 && index < count(); }

    void add() { add(Row()); }
    void add(const Row &row);
    void remove(int index);
    void setFile(int index, const QString &file);
    void setEnabled(int index, bool enabled);
    // The interval limited to 0..60; the counter starts over from it. False when it had to be
    // limited.
    bool setInterval(int index, int seconds);
    // Removes the rows that never got a file.
    void removePlaceholders();

    // One tick of the runner for a row: true when the row is due now. A due row's counter starts
    // over, so a row with interval n runs every n seconds, rounded up to whole ticks.
    bool tick(int index);

    // The file name shown for a row: the path after its last "\", or after its last "/".
    static QString fileName(const QString &path);

    QList<WorkspaceScriptRow> toWorkspace() const;
    void fromWorkspace(const QList<WorkspaceScriptRow> &rows);

private:
    QList<Row> m_rows;
};
