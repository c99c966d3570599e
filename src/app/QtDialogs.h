/*
 * Implements the Dialogs interface with modal Qt message boxes, input and file dialogs over the
 * active window, and opens paths with the desktop's default program.
 */
#pragma once

#include "Dialogs.h"

// The program's real message boxes and questions, and the platform's default programs.
class QtDialogs : public Dialogs
{
public:
    void message(const QString &text, const QString &title, Icon icon) override;
    bool question(const QString &text, const QString &title) override;
    Answer askYesNoCancel(const QString &text, const QString &title) override;
    std::optional<QString> askText(const QString &prompt, const QString &title, const QString &defaultText) override;
    void openWithDefaultProgram(const QString &path) override;
    // Both file methods return an empty string when nothing was chosen.
    QString saveFileName(const FileRequest &request) override;
    QString openFileName(const FileRequest &request) override;
};
