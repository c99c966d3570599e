/*
 * Answers a script's MsgBox and InputBox through the program's dialogs. messageBox splits the
 * buttons argument into two parts: the low four bits choose the button set and bits 0x70 choose
 * the icon. It then asks the matching dialog and turns the dialog's answer back into the
 * language's answer number. inputBox returns whatever askText gives.
 */
#include "DialogScriptPrompts.h"

#include "Dialogs.h"

namespace {

enum Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
enum Buttons { OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };

Dialogs::Icon iconOf(int buttons)
{
    // Only bits 0x70 choose the icon, so a buttons value of 49 (48 plus OkCancel) masks to 48 and
    // gives Exclamation. Any other value, 0 included, gives Information; the icon is used only by
    // the plain message branch.
    switch (buttons & 0x70) {
    case 16: return Dialogs::Icon::Critical;
    case 32: return Dialogs::Icon::Question;
    case 48: return Dialogs::Icon::Exclamation;
    default: return Dialogs::Icon::Information;
    }
}

} // namespace

int DialogScriptPrompts::messageBox(const QString &prompt, int buttons, const QString &title)
{
    // Any set not listed here, OkOnly included, falls to the plain message with its icon and
    // reports Ok.
    switch (buttons & 0x0F) {
    case OkCancel: return m_dialogs.question(prompt, title) ? Ok : Cancel;
    case RetryCancel: return m_dialogs.question(prompt, title) ? Retry : Cancel;
    case YesNo: return m_dialogs.question(prompt, title) ? Yes : No;
    case YesNoCancel:
    case AbortRetryIgnore: {
        // Yes/No/Cancel stands in for Abort/Retry/Ignore: Yes answers Retry, No answers Ignore and
        // Cancel answers Abort.
        const bool abortRetry = (buttons & 0x0F) == AbortRetryIgnore;
        switch (m_dialogs.askYesNoCancel(prompt, title)) {
        case Dialogs::Answer::Yes: return abortRetry ? Retry : Yes;
        case Dialogs::Answer::No: return abortRetry ? Ignore : No;
        case Dialogs::Answer::Cancel: return abortRetry ? Abort : Cancel;
        }
        // Reached only if askYesNoCancel gives a value outside its three named answers.
        return Cancel;
    }
    default:
        m_dialogs.message(prompt, title, iconOf(buttons));
        return Ok;
    }
}

std::optional<QString> DialogScriptPrompts::inputBox(const QString &prompt, const QString &title,
                                                     const QString &defaultText)
{
    return m_dialogs.askText(prompt, title, defaultText);
}
