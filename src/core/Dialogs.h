#pragma once

#include <QString>

#include <optional>

// Every message box and question of the program goes through this interface, so that logic
// never opens a window itself and tests can answer and record instead of blocking.
class Dialogs
{
public:
    enum class Icon { Information, Exclamation, Critical, Question };
    enum class Answer { Yes, No, Cancel };

    // What a file dialog shows. The filter is "Description|pattern|Description|pattern...".
    struct FileRequest
    {
        QString title;
        QString filter;
        QString fileName;
        QString defaultExtension;
        int filterIndex = 1;
        QString folder;
    };

    virtual ~Dialogs() = default;

    // A message box with an OK button.
    virtual void message(const QString &text, const QString &title, Icon icon) = 0;
    // A question box with Yes and No; true for Yes.
    virtual bool question(const QString &text, const QString &title) = 0;
    // A question box with Yes, No and Cancel; closing the box counts as Cancel.
    virtual Answer askYesNoCancel(const QString &text, const QString &title) = 0;
    // A line of text asked for with a prompt; nullopt when the box was cancelled.
    virtual std::optional<QString> askText(const QString &prompt, const QString &title,
                                           const QString &defaultText) = 0;
    // Opens a file or folder with the platform's default program.
    virtual void openWithDefaultProgram(const QString &path) = 0;
    // The chosen path, or "" when the dialog was cancelled. The save dialog asks before it
    // overwrites a file.
    virtual QString saveFileName(const FileRequest &request) = 0;
    virtual QString openFileName(const FileRequest &request) = 0;
};

// Answers every question with No and shows nothing; for headless callers such as korvoctl.
class SilentDialogs : public Dialogs
{
public:
    void message(const QString &, const QString &, Icon) override {}
    bool question(const QString &, const QString &) override { return false; }
    Answer askYesNoCancel(const QString &, const QString &) override { return Answer::No; }
    std::optional<QString> askText(const QString &, const QString &, const QString &) override { return std::nullopt; }
    void openWithDefaultProgram(const QString &) override {}
    QString saveFileName(const FileRequest &) override { return {}; }
    QString openFileName(const FileRequest &) override { return {}; }
};
