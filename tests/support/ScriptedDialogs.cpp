/*
 * Each call first records its box in `shown` and then takes its answer from the front of its own
 * queue. An empty queue gives false, No, nullopt (Cancel) or an empty path (Cancel). Save and open
 * file dialogs share the files queue and the fileDialogs record. Opening a file with the default
 * program only records the path.
 */
#include "ScriptedDialogs.h"

void ScriptedDialogs::message(const QString &text, const QString &title, Icon icon)
{
    shown.push_back({QStringLiteral("message"), text, title, icon});
}

bool ScriptedDialogs::question(const QString &text, const QString &title)
{
    shown.push_back({QStringLiteral("question"), text, title, Icon::Question});
    if (answers.empty())
        return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
}

Dialogs::Answer ScriptedDialogs::askYesNoCancel(const QString &text, const QString &title)
{
    shown.push_back({QStringLiteral("yesNoCancel"), text, title, Icon::Question});
    if (choices.empty())
        return Answer::No;
    const Answer answer = choices.front();
    choices.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::askText(const QString &prompt, const QString &title, const QString &)
{
    shown.push_back({QStringLiteral("text"), prompt, title, Icon::Question});
    if (texts.empty())
        return std::nullopt;
    std::optional<QString> text = texts.front();
    texts.pop_front();
    return text;
}

void ScriptedDialogs::openWithDefaultProgram(const QString &path)
{
    opened << path;
}

// For example, after two questions and one message, count("question") is 2.
int ScriptedDialogs::count(const QString &kind) const
{
    int n = 0;
    for (const auto &s : shown)
        n += s.kind == kind ? 1 : 0;
    return n;
}

QString ScriptedDialogs::saveFileName(const FileRequest &request)
{
    fileDialogs.push_back(request);
    if (files.empty())
        return {};
    const QString path = files.front();
    files.pop_front();
    return path;
}

QString ScriptedDialogs::openFileName(const FileRequest &request)
{
    // Shares saveFileName's queue, so scripted paths are handed out in call order whichever kind
    // of dialog asks.
    return saveFileName(request);
}
