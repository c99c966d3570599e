/*
 * Reads and writes the options window's choices, which live in three places: the autostart entry,
 * the per-user options file and the users file. read() gathers them into one Choices value;
 * apply() writes each back, reporting an autostart failure without stopping the rest, and saves
 * the users file last.
 */
#include "ProgramOptions.h"

#include "AuditStore.h"
#include "AutoLogin.h"
#include "Dialogs.h"
#include "Autostart.h"
#include "HistoryRetention.h"
#include "IniFile.h"
#include "Program.h"
#include "UserSession.h"

namespace {
const QString Section = QStringLiteral("KorvoController");
const QString LcdFontKey = QStringLiteral("LCDFont");
} // namespace

ProgramOptions::ProgramOptions(UserSession &session, const Autostart &autostart)
    : m_session(session), m_autostart(autostart)
{
}

ProgramOptions::Choices ProgramOptions::read() const
{
    const QString options = m_session.optionsFile();
    Choices choices;
    // Read from the autostart entry itself, not from the options file.
    choices.startWithSystem = m_autostart.isOn();
    choices.autoLoginLastUser = AutoLogin::isOn(options);
    choices.lcdFont = lcdFontChosen(options);
    choices.historyDays = HistoryRetention::days(options);
    choices.auditDays = AuditStore::retentionDays(options);
    return choices;
}

bool ProgramOptions::lcdFontChosen(const QString &optionsFile)
{
    // toInt gives 0 for a missing or non-numeric value, so only a value reading exactly 1 after
    // trimming chooses the LCD font; "2" does not.
    return ReadIniValue(Section, LcdFontKey, optionsFile).trimmed().toInt() == 1;
}

void ProgramOptions::apply(const Choices &choices)
{
    Program &program = m_session.program();
    // Both calls return an empty string on success; any other text is shown, and the remaining
    // choices are still written.
    const QString autostartProblem = choices.startWithSystem ? m_autostart.write() : m_autostart.remove();
    if (!autostartProblem.isEmpty())
        program.dialogs().message(autostartProblem, QString::fromLatin1(Program::Title), Dialogs::Icon::Exclamation);

    const QString options = m_session.optionsFile();
    WriteIniValue(Section, LcdFontKey, choices.lcdFont ? QStringLiteral("1") : QStringLiteral("0"), options);
    program.DisplayFontName = choices.lcdFont ? QStringLiteral("LCD") : QStringLiteral("Arial");
    HistoryRetention::setDays(options, choices.historyDays);
    AuditStore::setRetentionDays(options, choices.auditDays);

    // Short-circuits: if automatic login is off, or remembering the current user fails, the
    // remembered user is forgotten instead.
    if (!choices.autoLoginLastUser || !AutoLogin::remember(m_session.users(), program.currentUser, options))
        AutoLogin::forget(m_session.users(), options);
    m_session.saveUsers();
}
