#pragma once

#include "Dialogs.h"

#include <cstdio>

// korvoctl never waits for a person: boxes go to standard error and every question is answered No.
class ConsoleDialogs : public Dialogs
{
public:
    void message(const QString &text, const QString &title, Icon) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
    bool question(const QString &text, const QString &title) override
    {
        std::fprintf(stderr, "%s: %s -> No\n", qPrintable(title), qPrintable(text));
        return false;
    }
    Answer askYesNoCancel(const QString &text, const QString &title) override
    {
        std::fprintf(stderr, "%s: %s -> No\n", qPrintable(title), qPrintable(text));
        return Answer::No;
    }
    std::optional<QString> askText(const QString &prompt, const QString &title, const QString &) override
    {
        std::fprintf(stderr, "%s: %s -> cancelled\n", qPrintable(title), qPrintable(prompt));
        return std::nullopt;
    }
    void openWithDefaultProgram(const QString &) override {}
    // Files are named on the command line; a dialog would be cancelled.
    QString saveFileName(const FileRequest &) override { return {}; }
    QString openFileName(const FileRequest &) override { return {}; }
};
