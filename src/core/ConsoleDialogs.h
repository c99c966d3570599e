#pragma once

#include "Dialogs.h"

#include <functional>

// For programs that never wait for a person (korvoctl, the headless monitor): each box becomes
// one line, every question is answered No and every text prompt cancelled. The lines go to
// standard error as "title: text" unless a sink is given.
class ConsoleDialogs : public Dialogs
{
public:
    using LineSink = std::function<void(const QString &title, const QString &text)>;

    explicit ConsoleDialogs(LineSink sink = {});

    void message(const QString &text, const QString &title, Icon) override;
    bool question(const QString &text, const QString &title) override;
    Answer askYesNoCancel(const QString &text, const QString &title) override;
    std::optional<QString> askText(const QString &prompt, const QString &title, const QString &) override;
    void openWithDefaultProgram(const QString &) override {}
    // Files are named on the command line; a dialog would be cancelled.
    QString saveFileName(const FileRequest &) override { return {}; }
    QString openFileName(const FileRequest &) override { return {}; }

private:
    LineSink m_sink;
};
