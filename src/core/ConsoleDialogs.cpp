/*
 * Implements Dialogs with no person present: each box becomes a single sink call with title and
 * text, where a question shows the No it returns and a prompt shows that it was cancelled.
 */
#include "ConsoleDialogs.h"

#include <cstdio>

ConsoleDialogs::ConsoleDialogs(LineSink sink) : m_sink(std::move(sink))
{
    // An empty sink is replaced by one that writes to standard error, so m_sink always holds a
    // callable.
    if (!m_sink)
        m_sink = [](const QString &title, const QString &text) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        };
}

// The icon is ignored; every message prints the same way.
void ConsoleDialogs::message(const QString &text, const QString &title, Icon)
{
    m_sink(title, text);
}

bool ConsoleDialogs::question(const QString &text, const QString &title)
{
    m_sink(title, text + QStringLiteral(" -> No"));
    return false;
}

Dialogs::Answer ConsoleDialogs::askYesNoCancel(const QString &text, const QString &title)
{
    m_sink(title, text + QStringLiteral(" -> No"));
    return Answer::No;
}

std::optional<QString> ConsoleDialogs::askText(const QString &prompt, const QString &title, const QString &)
{
    m_sink(title, prompt + QStringLiteral(" -> cancelled"));
    return std::nullopt;
}
