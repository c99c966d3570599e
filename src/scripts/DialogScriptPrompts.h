#pragma once

#include "vbs/Engine.h"

class Dialogs;

// MsgBox and InputBox of scripts through the program's dialogs. The language's button sets map
// onto the boxes the program has: OK, Yes/No and Yes/No/Cancel (OK/Cancel and Retry/Cancel ask
// Yes/No, Abort/Retry/Ignore asks Yes/No/Cancel); the answer is the language's number.
class DialogScriptPrompts : public korvo::vbs::ScriptPrompts
{
public:
    explicit DialogScriptPrompts(Dialogs &dialogs) : m_dialogs(dialogs) {}

    int messageBox(const QString &prompt, int buttons, const QString &title) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText) override;

private:
    Dialogs &m_dialogs;
};
