#pragma once

#include "Dialogs.h"

#include <QString>
#include <QStringList>
#include <deque>

// A Dialogs that never shows anything: it records every box and answers questions from a
// script (No once the script runs out), so no test ever blocks on a modal window.
class ScriptedDialogs : public Dialogs
{
public:
    struct Shown
    {
        QString kind; // "message", "question" or "yesNoCancel"
        QString text;
        QString title;
        Icon icon = Icon::Information;
    };

    void message(const QString &text, const QString &title, Icon icon) override;
    bool question(const QString &text, const QString &title) override;
    // Answers from `choices`, No once they run out.
    Answer askYesNoCancel(const QString &text, const QString &title) override;
    std::optional<QString> askText(const QString &prompt, const QString &title, const QString &defaultText) override;
    // The next text box returns this (nullopt stands for Cancel).
    void typeNext(std::optional<QString> text) { texts.push_back(std::move(text)); }
    std::deque<std::optional<QString>> texts;
    void openWithDefaultProgram(const QString &path) override;

    QString saveFileName(const FileRequest &request) override;
    QString openFileName(const FileRequest &request) override;

    void answerNext(bool yes) { answers.push_back(yes); }
    void chooseNext(Answer answer) { choices.push_back(answer); }
    // The next file dialog returns this path ("" stands for Cancel).
    void chooseFileNext(const QString &path) { files.push_back(path); }

    std::deque<bool> answers;
    std::deque<Answer> choices;
    std::deque<QString> files;
    std::vector<FileRequest> fileDialogs;
    std::vector<Shown> shown;
    QStringList opened;

    int count(const QString &kind) const;
    QString lastText() const { return shown.empty() ? QString() : shown.back().text; }
};
