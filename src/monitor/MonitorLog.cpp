/*
 * Turns what the program would show a person into single time-stamped lines handed to a writer,
 * standard error by default. Message-log rows arrive through signals after follow(). Dialog texts
 * are written directly, or held between startCollecting() and stopCollecting().
 */
#include "MonitorLog.h"

#include "Clock.h"
#include "MessageLog.h"
#include "Program.h"

#include <cstdio>

MonitorLog::MonitorLog(const Clock &clock, LineWriter writer, QObject *parent)
    : QObject(parent), m_clock(clock), m_writer(std::move(writer))
{
    // An empty writer is replaced here, so write() can always call m_writer.
    if (!m_writer) {
        m_writer = [](const QString &line) {
            std::fprintf(stderr, "%s\n", line.toUtf8().constData());
            std::fflush(stderr);
        };
    }
}

void MonitorLog::follow(Program &program)
{
    MessageLog &log = program.messageLog();
    // Sends the current last row again on a rewrite, so the journal gains a new line instead of
    // changing an earlier one.
    const auto writeLast = [this, &log] {
        if (!log.rows().empty())
            write(log.rows().back().source, log.rows().back().message);
    };
    connect(&log, &MessageLog::rowAdded, this, writeLast);
    connect(&log, &MessageLog::lastRowRewritten, this, writeLast);
}

void MonitorLog::dialogLine(const QString &title, const QString &text)
{
    // Collected texts keep no title.
    if (m_collecting)
        m_collected << text;
    else
        write(title.isEmpty() ? QStringLiteral("Dialog") : title, text);
}

void MonitorLog::write(const QString &source, const QString &text)
{
    // One event, one journal line: a line break would split it, and a unit's or a peer's
    // control characters (an escape sequence) would reach the operator's terminal.
    QString flat = text;
    for (QChar &c : flat) {
        // Every character below 0x20, and DEL, becomes a space: "a\nb" is written as "a b".
        // Trimming then drops such characters at either end.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    }
    m_writer(m_clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(' ') + source
             + QStringLiteral(": ") + flat.trimmed());
}

void MonitorLog::startCollecting()
{
    m_collecting = true;
    m_collected.clear();
}

QStringList MonitorLog::stopCollecting()
{
    m_collecting = false;
    // Hands over the held lines and leaves the list empty for the next round.
    return std::exchange(m_collected, {});
}
