/*
 * Holds the debug window's text. print appends a timestamped, escaped line for each shown kind and
 * trims the buffer when it grows large; textChanged is emitted after every append and every clear.
 */
#include "DebugTrace.h"

#include "Clock.h"

DebugTrace::DebugTrace(const Clock &clock, QObject *parent) : QObject(parent), m_clock(clock) {}

bool DebugTrace::isShown(int kind) const
{
    // Kinds outside 0..4 are never shown, and setShown ignores them.
    return kind >= 0 && kind < KindCount && m_shown[size_t(kind)];
}

void DebugTrace::setShown(int kind, bool shown)
{
    if (kind >= 0 && kind < KindCount)
        m_shown[size_t(kind)] = shown;
}

QString DebugTrace::escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const ushort code = c.unicode();
        if (code >= 32 && code <= 126)
            out += c;
        else
            out += QStringLiteral("0x") + QString::number(code, 16).toUpper();
    }
    return out;
}

void DebugTrace::print(const QString &text, int kind)
{
    if (!isShown(kind))
        return;
    m_text += m_clock.now().toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")) + QStringLiteral("  ")
              + escape(text) + QStringLiteral("\r\n");
    // Once the text reaches TrimAt characters, only the last KeepAfterTrim are kept; the cut can
    // fall in the middle of a line.
    if (m_text.size() >= TrimAt)
        m_text = m_text.right(KeepAfterTrim);
    emit textChanged();
}

void DebugTrace::clear()
{
    m_text.clear();
    emit textChanged();
}
