/*
 * Keeps the runner's rows and decides, tick by tick, when each is due. It also converts to and
 * from workspace rows, which hold the interval as text.
 */
#include "ScriptList.h"

#include "WorkspaceHost.h"

#include <algorithm>

void ScriptList::add(const Row &row)
{
    m_rows.append(row);
}

void ScriptList::remove(int index)
{
    if (contains(index))
        m_rows.removeAt(index);
}

void ScriptList::setFile(int index, const QString &file)
{
    if (contains(index))
        m_rows[index].file = file;
}

void ScriptList::setEnabled(int index, bool enabled)
{
    if (contains(index))
        m_rows[index].enabled = enabled;
}

bool ScriptList::setInterval(int index, int seconds)
{
    // An out-of-range index changes nothing and returns true. An interval of 75 is stored as 60
    // and -5 as 0, both returning false.
    if (!contains(index))
        return true;
    const int limited = std::clamp(seconds, 0, MaxInterval);
    m_rows[index].interval = limited;
    m_rows[index].counter = limited;
    return limited == seconds;
}

void ScriptList::removePlaceholders()
{
    m_rows.removeIf([](const Row &r) { return r.file == Placeholder; });
}

bool ScriptList::tick(int index)
{
    // The index must be in range; unlike the setters, it is not checked.
    Row &r = m_rows[index];
    if (!r.enabled || r.counter <= 0 || r.interval <= 0)
        return false;
    // Traced for interval 12 with the counter at 12: the first tick is due and sets the counter to
    // 5, the next ticks raise it to 10 and then 15, and the fourth tick is due again, so the row
    // runs every 15 seconds. A counter or interval of 0 is never due.
    if (r.interval > r.counter) {
        r.counter += TickSeconds;
        return false;
    }
    // Starting over from one tick (not from 0, which would never come due again) makes the
    // period the interval itself.
    r.counter = TickSeconds;
    return true;
}

QString ScriptList::fileName(const QString &path)
{
    // "C:\a/b.txt" gives "a/b.txt", since any backslash makes it the only separator.
    const QChar separator = path.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    return path.mid(path.lastIndexOf(separator) + 1);
}

QList<WorkspaceScriptRow> ScriptList::toWorkspace() const
{
    QList<WorkspaceScriptRow> rows;
    for (const Row &r : m_rows)
        rows.append({r.file, r.enabled, QString::number(r.interval)});
    return rows;
}

void ScriptList::fromWorkspace(const QList<WorkspaceScriptRow> &rows)
{
    m_rows.clear();
    for (const WorkspaceScriptRow &w : rows) {
        bool ok = false;
        const int interval = std::clamp(w.interval.trimmed().toInt(&ok), 0, MaxInterval);
        Row r{w.file, w.checked, ok ? interval : NewInterval, 0};
        // Interval text that is not a number gives 60. The counter starts at the interval, so an
        // enabled loaded row is due on its first tick.
        r.counter = r.interval;
        m_rows.append(r);
    }
}
