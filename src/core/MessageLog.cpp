/*
 * Stamps each message with the clock's time, always updates the status text, and adds or rewrites
 * rows in a bounded deque, signalling every change so a view can follow.
 */
#include "MessageLog.h"

#include "Clock.h"

MessageLog::MessageLog(const Clock &clock, QObject *parent) : QObject(parent), m_clock(clock) {}

bool MessageLog::print(const QString &source, const QString &text, bool replaceLast)
{
    const QString now = m_clock.now().time().toString(QStringLiteral("HH:mm:ss"));
    m_statusText = text.isEmpty() ? QString() : now + QStringLiteral(": ") + text;
    emit statusTextChanged(m_statusText);

    if (text.isEmpty() || source.isEmpty())
        return false;

    // Trimming comes before adding, so with 101 rows held one is dropped and one added, keeping
    // 101.
    if (m_rows.size() > MaxRowsBeforeTrim) {
        m_rows.pop_front();
        emit rowRemovedFromTop();
    }

    if (!m_rows.empty() && (replaceLast || m_rows.back().message.left(text.size()) == text)) {
        m_rows.back() = Row{now, source, text};
        emit lastRowRewritten();
    } else {
        m_rows.push_back(Row{now, source, text});
        emit rowAdded();
    }
    return true;
}

void MessageLog::clear()
{
    m_rows.clear();
    emit cleared();
}
