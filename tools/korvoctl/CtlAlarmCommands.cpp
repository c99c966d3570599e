/*
 * Implements korvoctl's alarm commands on a connected Site. Each request is queued on the site,
 * run by drainSiteQueue, then judged by lastResultCode. Listing reads the new and saved stacks,
 * then waits for the active alarms of each group. Acknowledging one channel repeats read-then-move
 * until no row of that channel is left in the new stack or the move limit is reached. Each move
 * changes the unit's stack, so it is always followed by a fresh read.
 */
#include "CtlAlarmCommands.h"

#include "AlarmStack.h"
#include "KorvoCommands.h"
#include "KorvoCtl.h"
#include "Site.h"
#include "SiteQueueDrain.h"

#include <QStringList>

namespace {

// No channel has more entries than the unit's stack holds; a move that frees none ends the run.
constexpr int MostMovesPerChannel = 64;

QString activeText(int code)
{
    // Both meter and status codes map to their level; any other code prints none.
    switch (code) {
    case AlarmKinds::MeterCriticalActive:
    case AlarmKinds::StatusCriticalActive: return QStringLiteral("critical");
    case AlarmKinds::MeterWarningActive:
    case AlarmKinds::StatusWarningActive: return QStringLiteral("warning");
    default: return QStringLiteral("none");
    }
}

} // namespace

CtlAlarmCommands::CtlAlarmCommands(const CtlArguments &arguments, Site &site, KorvoCtl &line, QTextStream &out)
    : m_args(arguments), m_site(site), m_line(line), m_out(out)
{
}

bool CtlAlarmCommands::handles(const QString &command)
{
    return command == QLatin1String("alarms");
}

int CtlAlarmCommands::run()
{
    if (m_args.args.isEmpty())
        return list();
    // Only `ack` followed by exactly one target is accepted; anything else is a usage error.
    if (m_args.args.first() == QLatin1String("ack") && m_args.args.size() == 2)
        return acknowledge();
    return m_line.badArguments(QStringLiteral("alarms [ack CH|all]"));
}

bool CtlAlarmCommands::readStacks()
{
    // The saved stack is read only after the new one succeeded, so the result code reflects
    // whichever step failed first.
    m_site.Alarm_ReadNewStack(SiteAlarms::Reader::Viewer);
    drainSiteQueue(m_site);
    if (m_site.lastResultCode() != KorvoCmd::Result::Success)
        return false;
    m_site.Alarm_ReadSavedStack();
    drainSiteQueue(m_site);
    return m_site.lastResultCode() == KorvoCmd::Result::Success;
}

int CtlAlarmCommands::list()
{
    if (!readStacks())
        return m_line.printCode(m_site.lastResultCode());
    printStack(QStringLiteral("new"), m_site.newAlarmStack());
    printStack(QStringLiteral("saved"), m_site.savedAlarmStack());
    printActive();
    return KorvoCtl::ExitOk;
}

void CtlAlarmCommands::printStack(const QString &name, const AlarmStack &stack)
{
    if (stack.isEmpty())
        return;
    for (const AlarmEntry &e : stack.entries) {
        m_out << QStringLiteral("stack=%1 channel=%2 kind=%3 alarms=%4 text=%5")
                     .arg(name)
                     .arg(e.channel + 1)
                     .arg(e.kind)
                     .arg(e.alarmNumbers, e.description)
              << "\n";
    }
}

void CtlAlarmCommands::printActive()
{
    // The unit reports the alarms active now group by group, as after each poll.
    for (int group = 0; group <= m_site.CurExpanNum() && group < 4; ++group) {
        bool read = false;
        m_site.alarms().readActiveAlarms(m_site.accessLevel(), quint8(group), [&read] { read = true; });
        // Waits in 20 ms steps for the callback; a lost connection ends the wait, and the channels
        // then print whatever values they already hold.
        while (!read && m_site.IsConnected())
            modWait::Wait(20);
        for (int c = group * 8; c < group * 8 + 8; ++c) {
            const Site::Channel &ch = m_site.channel(c);
            if (ch.meterActiveAlarm == Site::NoAlarm && ch.ledActiveAlarm == Site::NoAlarm)
                continue;
            m_out << QStringLiteral("active channel=%1 meter=%2 status=%3")
                         .arg(c + 1)
                         .arg(activeText(ch.meterActiveAlarm), activeText(ch.ledActiveAlarm))
                  << "\n";
        }
    }
}

int CtlAlarmCommands::acknowledge()
{
    const QString which = m_args.args.at(1);
    if (which == QLatin1String("all")) {
        // `all` saves the whole new stack with a single request.
        m_site.Alarm_SaveNewStackALL();
        drainSiteQueue(m_site);
        return m_line.printCode(m_site.lastResultCode());
    }
    const auto channel = CtlArguments::number(which);
    // The channel is 1-based on the command line and 0-based in the stack entries.
    if (!channel || *channel < 1 || *channel > Site::ChannelCount)
        return m_line.badArguments(QStringLiteral("alarms ack needs a channel 1..32 or all"));

    // As the viewer's "Save Selected" on each of the channel's rows in turn: the row's first
    // alarm goes, then the stack is read again, since every move renumbers what is left.
    int moved = 0;
    for (int attempt = 0; attempt < MostMovesPerChannel; ++attempt) {
        if (!readStacks())
            return m_line.printCode(m_site.lastResultCode());
        const AlarmStack &stack = m_site.newAlarmStack();
        // Rows without alarm numbers are skipped, since there is no number to derive an index
        // from.
        const auto row = std::find_if(stack.entries.begin(), stack.entries.end(), [&](const AlarmEntry &e) {
            return !e.alarmNumbers.isEmpty() && e.channel == *channel - 1;
        });
        if (row == stack.entries.end())
            break;
        // The row's first alarm number is subtracted from the stack count: a count of 5 and
        // numbers "2,4" give index 3.
        const int index = stack.count - row->alarmNumbers.section(QLatin1Char(','), 0, 0).toInt();
        // A refused move ends the command with ExitRefused, and no further reads or moves are
        // made.
        if (!m_site.Alarm_MovNew2SaveStack(index)) {
            m_out << "the unit's alarm numbers do not match its stack\n";
            return KorvoCtl::ExitRefused;
        }
        drainSiteQueue(m_site);
        ++moved;
    }
    // Counts moves made, not alarms; 0 means the channel had no row with alarm numbers in the new
    // stack.
    m_out << QStringLiteral("acknowledged=%1").arg(moved) << "\n";
    return KorvoCtl::ExitOk;
}
