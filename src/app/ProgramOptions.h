#pragma once

class Autostart;
class UserSession;

// The options window's choices as stored: the autostart entry, "LCDFont", "LastUser" and
// "HistoryDays" and "AuditDays" of the options file.
class ProgramOptions
{
public:
    struct Choices
    {
        bool startWithSystem = false;
        bool autoLoginLastUser = false;
        bool lcdFont = false;
        // How many days the readings history keeps (0: all).
        int historyDays = 0;
        // How many days the audit trail keeps (0: all).
        int auditDays = 0;
    };

    ProgramOptions(UserSession &session, const Autostart &autostart);

    Choices read() const;
    // Whether the options file asks for the LCD-like display font ("LCDFont" reads as 1).
    static bool lcdFontChosen(const QString &optionsFile);
    // Writes every choice and sets the display font; the automatic login is issued to the
    // current user (or withdrawn) and the users file saved with it.
    void apply(const Choices &choices);

private:
    UserSession &m_session;
    const Autostart &m_autostart;
};
