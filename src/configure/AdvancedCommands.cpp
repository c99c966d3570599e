/*
 * Asks the confirmations for the advanced-frame unit commands and queues each command on the site
 * through one shared helper.
 */
#include "AdvancedCommands.h"

#include "Dialogs.h"
#include "Program.h"
#include "QueuedCommand.h"
#include "Site.h"

bool AdvancedCommands::queue(int type, const char *offline)
{
    // The unit must be connected and prepared first; on failure the given offline text is shown
    // under the site's label and nothing is queued.
    if (!m_site.ConnectAndPrepareKorvo(false)) {
        m_program.dialogs().message(QString::fromLatin1(offline), m_site.siteLabel(), Dialogs::Icon::Critical);
        return false;
    }
    // True only says addCommand was called; what the unit does with the command is not followed
    // here.
    m_site.addCommand(QueuedCommand::of(type));
    return true;
}

bool AdvancedCommands::reboot()
{
    // Declining returns false before any connection attempt is made.
    if (!m_program.dialogs().question(QStringLiteral("Are you sure you want to reboot the unit?"),
                                      QStringLiteral("Proceed with reboot of ") + m_site.siteLabel() + QLatin1Char('?')))
        return false;
    return queue(QueuedCommand::Reboot, "Unable to issue a reboot command.  Unit is offline.");
}

bool AdvancedCommands::factoryReset()
{
    const QString text = QStringLiteral(
        "FACTORY RESET WILL ERASE MOST OF THE SETTINGS IN THE UNIT!\r\n\r\n"
        "MAKE SURE TO DOWNLOAD THE DATA BEFORE YOU CONTINUE AS YOU WILL NEED TO RE-UPLOAD EVERYTHING TO THE UNIT "
        "AFTERWARDS.\r\n\r\n"
        "Press YES to continue with factory reset.");
    if (!m_program.dialogs().question(text, QStringLiteral("DATA LOSS WARNING!!!")))
        return false;
    return queue(QueuedCommand::FactoryReset, "Unable to issue a factory reset command.  Unit is offline.");
}

bool AdvancedCommands::detectChassis()
{
    // Chassis redetection is queued without asking for confirmation.
    return queue(QueuedCommand::RedetectExpansions, "Unable to issue a detect QD8 command.  Unit is offline.");
}
