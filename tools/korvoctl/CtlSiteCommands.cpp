/*
 * Carries out the commands that work on a connected unit. run() connects the Site, then dispatches
 * on the command word to its own methods or to the alarm, config, event, voice and configure
 * command classes, and takes any other word as dump-config. Most commands queue a QueuedCommand on
 * the Site, call drainSiteQueue, and report the Site's last result code through KorvoCtl's
 * printCode. Relay and latch go through RelayButtonPress, which wraps a RelayOperation and records
 * the code the unit answers through relayAnswered. A connection over the unit's web server takes
 * its own paths for readings and relay results.
 */
#include "CtlSiteCommands.h"
#include "OwnerOnlyFile.h"

#include "CtlAlarmCommands.h"
#include "CtlConfigCommands.h"
#include "CtlConfigureCommands.h"
#include "CtlEventCommands.h"
#include "CtlVoiceCommands.h"
#include "HistoryRecorder.h"
#include "HistoryStore.h"
#include "KorvoCommands.h"
#include "KorvoCtl.h"
#include "AccessLevels.h"
#include "RelayOperation.h"
#include "Program.h"
#include "Site.h"
#include "SiteQueueDrain.h"
#include "SiteReadingsWait.h"
#include "UnitMemoryMap.h"
#include "X10Switch.h"
#include "modWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSaveFile>
#include <QTimer>

namespace {

// Lowest bit first, so the string reads in channel order; for example, 0x05 gives "10100000".
QString bits(quint8 value)
{
    QString text;
    for (int i = 0; i < 8; ++i)
        text += (value >> i) & 1 ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

} // namespace

CtlSiteCommands::CtlSiteCommands(const CtlArguments &arguments, Program &program, Site &site, KorvoCtl &line,
                                 QTextStream &out)
    : m_args(arguments), m_program(program), m_site(site), m_line(line), m_out(out)
{
}

// Every command connects first. A failed connection ends with "not connected" before the command
// word is even looked at.
int CtlSiteCommands::run()
{
    const QString &c = m_args.command;
    if (!m_site.Connect()) {
        return m_line.fail(QStringLiteral("not connected"));
    }
    if (c == QLatin1String("identify"))
        return identify();
    if (c == QLatin1String("poll"))
        return poll();
    if (c == QLatin1String("watch"))
        return watch();
    if (c == QLatin1String("relay"))
        return relay();
    if (c == QLatin1String("latch"))
        return latch();
    if (c == QLatin1String("clock"))
        return clock();
    if (c == QLatin1String("special"))
        return special();
    if (c == QLatin1String("hwlog") || c == QLatin1String("errlog"))
        return logDownload(c == QLatin1String("errlog"));
    if (c == QLatin1String("reboot"))
        return reboot();
    if (c == QLatin1String("baud"))
        return baud();
    if (c == QLatin1String("x10"))
        return x10();
    if (CtlAlarmCommands::handles(c))
        return CtlAlarmCommands(m_args, m_site, m_line, m_out).run();
    if (CtlConfigCommands::handles(c))
        return CtlConfigCommands(m_args, m_program, m_site, m_line, m_out).run();
    if (CtlEventCommands::handles(c))
        return CtlEventCommands(m_args, m_program, m_site, m_line, m_out).run();
    if (CtlVoiceCommands::handles(c))
        return CtlVoiceCommands(m_args, m_program, m_site, m_line, m_out).run();
    if (CtlConfigureCommands::handles(c))
        return CtlConfigureCommands(m_args, m_program, m_site, m_line, m_out).run();
    // Any word not matched above ends here, including dump-config.
    return dumpConfig();
}

int CtlSiteCommands::identify()
{
    // The minor version is padded to two digits, so firmware 3.7 prints as "fw=3.07".
    m_out << QStringLiteral("fw=%1.%2 hwid=%3 pcb=%4 expansions=%5")
                 .arg(m_site.GetFWVerMajor())
                 .arg(m_site.GetFWVerMinor(), 2, 10, QLatin1Char('0'))
                 .arg(m_site.GetHWID())
                 .arg(m_site.GetPCBRev())
                 .arg(m_site.CurExpanNum())
          << "\n";
    return KorvoCtl::ExitOk;
}

// Prints channels group*8 to group*8+7, capped at ChannelCount, numbered from 1.
void CtlSiteCommands::printGroup(int group)
{
    for (int c = group * 8; c < group * 8 + 8 && c < Site::ChannelCount; ++c) {
        const Site::Channel &ch = m_site.channel(c);
        m_out << QStringLiteral("ch=%1 value=%2 status=%3 raise=%4 lower=%5")
                     .arg(c + 1)
                     .arg(QString::fromLatin1(ch.valueText))
                     .arg(ch.ledOn ? QStringLiteral("on") : QStringLiteral("off"))
                     .arg(ch.raiseOn ? QStringLiteral("closed") : QStringLiteral("open"))
                     .arg(ch.lowerOn ? QStringLiteral("closed") : QStringLiteral("open"))
              << "\n";
    }
}

// The group must be 0 to 3 and no higher than the unit's expansion count. For example, a unit with
// one expansion has groups 0 and 1, so group 2 is refused with "no such group on this unit".
int CtlSiteCommands::poll()
{
    const auto group = m_args.args.size() == 1 ? CtlArguments::number(m_args.args[0]) : std::nullopt;
    if (!group || *group < 0 || *group > 3)
        return m_line.badArguments(QStringLiteral("poll needs a GROUP 0..3"));
    if (*group > m_site.CurExpanNum()) {
        return m_line.fail(QStringLiteral("no such group on this unit"));
    }
    if (overWebServer()) {
        if (!awaitWebReadings(m_site, int(*group))) {
            return m_line.fail(QStringLiteral("no readings from the web server"));
        }
    } else {
        m_site.readMeters(m_site.accessLevel(), quint8(*group));
        if (m_site.lastResultCode() != KorvoCmd::Result::Success)
            return m_line.printCode(m_site.lastResultCode());
    }
    printGroup(int(*group));
    return KorvoCtl::ExitOk;
}

// count stays -1 for "no limit". Any word other than the two options, or an option without its
// value, is refused.
int CtlSiteCommands::watch()
{
    bool allGroups = false;
    long count = -1;
    for (int i = 0; i < m_args.args.size(); ++i) {
        const QString &a = m_args.args[i];
        if (a == QLatin1String("--groups") && i + 1 < m_args.args.size() && m_args.args[i + 1] == QLatin1String("all")) {
            allGroups = true;
            ++i;
        } else if (a == QLatin1String("--count") && i + 1 < m_args.args.size()) {
            const auto n = CtlArguments::number(m_args.args[++i]);
            if (!n || *n < 1)
                return m_line.badArguments(QStringLiteral("--count needs a number of polls"));
            count = *n;
        } else {
            return m_line.badArguments(QStringLiteral("watch takes [--groups all] [--count N]"));
        }
    }

    // The site reconnects by itself when the unit goes away, as it does in the program.
    m_site.record().ForceReconnect = true;
    // Every poll goes into the home's readings history, as the program keeps it.
    HistoryStore history(HistoryStore::pathIn(m_program.dataDirectory()),
                         [this](const QString &problem) { m_program.PrintMsg(QStringLiteral("Main"), problem); });
    HistoryRecorder recorder(history, m_program.clock());
    recorder.follow(m_site);
    QEventLoop loop;
    long lines = 0;
    // Only group 0 is printed unless --groups all is given. In the status, raise and lower fields,
    // bit i is the group's channel i.
    QObject::connect(&m_site, &Site::channelsUpdated, &loop, [&](int group) {
        // A web server's page of labels brings no readings to show.
        if ((group != 0 && !allGroups) || !m_site.lastPollHeldReadings())
            return;
        QStringList values;
        quint8 leds = 0, raise = 0, lower = 0;
        for (int i = 0; i < 8; ++i) {
            const Site::Channel &ch = m_site.channel(group * 8 + i);
            values << QString::fromLatin1(ch.valueText);
            leds |= quint8(ch.ledOn << i);
            raise |= quint8(ch.raiseOn << i);
            lower |= quint8(ch.lowerOn << i);
        }
        m_out << QStringLiteral("group=%1 values=%2 status=%3 raise=%4 lower=%5 clock=%6")
                     .arg(group)
                     .arg(values.join(QLatin1Char(',')), bits(leds), bits(raise), bits(lower), m_site.UnitDateTime())
              << Qt::endl;
        // Only printed lines are counted, so with --count 5 and one group, the loop ends after
        // five polls of group 0.
        if (count > 0 && ++lines >= count)
            loop.quit();
    });
    // Changes of the connection (time-outs, a lost unit, reconnecting) get a line of their own.
    QString last = m_site.connectLabel();
    QObject::connect(&m_site, &Site::statusChanged, &loop, [&] {
        if (m_site.connectLabel() != last) {
            last = m_site.connectLabel();
            m_out << last << Qt::endl;
        }
    });
    // Without --count, this runs until the process is ended; the method then returns ExitOk.
    loop.exec();
    return KorvoCtl::ExitOk;
}

bool CtlSiteCommands::overWebServer() const
{
    return m_site.connectionType() == Site::ConnWebServer;
}

// The channel is 1 to 32 and the side is raise or lower. press and release take exactly three
// words; pulse takes four, with a duration of at least 1 ms. For example, `relay 5 raise pulse
// 500` presses the raise button of channel index 4, waits 500 ms, then releases it.
int CtlSiteCommands::relay()
{
    const QStringList &a = m_args.args;
    const auto channel = a.size() >= 3 ? CtlArguments::number(a[0]) : std::nullopt;
    const bool raise = a.value(1) == QLatin1String("raise");
    const bool sideOk = raise || a.value(1) == QLatin1String("lower");
    const QString action = a.value(2);
    const bool pulse = action == QLatin1String("pulse");
    // For press and release, pulseMs is set to 0 so that the !pulseMs test lets them through.
    const auto pulseMs = pulse && a.size() == 4 ? CtlArguments::number(a[3]) : std::optional<long>(0);
    if (!channel || *channel < 1 || *channel > 32 || !sideOk || !pulseMs
        || (!pulse && action != QLatin1String("press") && action != QLatin1String("release"))
        || (pulse ? a.size() != 4 || *pulseMs < 1 : a.size() != 3))
        return m_line.badArguments(QStringLiteral("relay CH raise|lower press|release|pulse MS"));

    RelayButtonPress button(*this, int(*channel) - 1, raise);
    if (action == QLatin1String("release")) {
        // The press came from an earlier run.
        button.upAfterEarlierPress();
        return button.result();
    }
    // When the press does not succeed, no release follows, and the code from settle() is printed.
    if (!(pulse ? button.downForPulse() : button.down(RelayOperation::Momentary)))
        return button.result();
    if (pulse) {
        modWait::Wait(double(*pulseMs));
        button.up();
    }
    return button.result();
}

// The house letter is A to P in either case, the unit is 1 to X10Switch::UnitCount, and the
// function is one X10Switch knows by name. The letter is passed as its Latin-1 byte and the unit
// counted from 0.
int CtlSiteCommands::x10()
{
    const QStringList &a = m_args.args;
    const QString house = a.value(0).toUpper();
    const auto unit = a.size() == 3 ? CtlArguments::number(a[1]) : std::nullopt;
    const auto function = X10Switch::functionNamed(a.value(2));
    if (house.size() != 1 || house < QLatin1String("A") || house > QLatin1String("P") || !unit || *unit < 1
        || *unit > X10Switch::UnitCount || !function)
        return m_line.badArguments(QStringLiteral("x10 HOUSE UNIT on|off|dim|bright (HOUSE A to P, UNIT 1 to 16)"));
    X10Switch units(m_program, m_site);
    // Stays NoAnswer unless unitFree delivers the unit's answer while the queue drains.
    quint8 code = KorvoCmd::Result::NoAnswer;
    QObject::connect(&units, &X10Switch::unitFree, &units, [&code](int, quint8 answered) { code = answered; });
    // When the switch is not sent, the code tells a user below controller level (AccessLevel)
    // apart from a link that did not carry the command (NoAnswer).
    if (!units.switchUnit(quint8(house.at(0).toLatin1()), int(*unit) - 1, *function)) {
        const bool mayOperate = AccessLevels::isControllerOrAbove(m_site.accessLevel());
        return m_line.printCode(mayOperate ? KorvoCmd::Result::NoAnswer : KorvoCmd::Result::AccessLevel);
    }
    drainSiteQueue(m_site);
    return m_line.printCode(code);
}

int CtlSiteCommands::latch()
{
    const QStringList &a = m_args.args;
    const auto channel = a.size() == 3 ? CtlArguments::number(a[0]) : std::nullopt;
    const bool raise = a.value(1) == QLatin1String("raise");
    const bool open = a.value(2) == QLatin1String("open");
    // The channel is 1 to 32, the side is raise or lower, and the action is open or close.
    if (!channel || *channel < 1 || *channel > 32 || (!raise && a.value(1) != QLatin1String("lower"))
        || (!open && a.value(2) != QLatin1String("close")))
        return m_line.badArguments(QStringLiteral("latch CH raise|lower open|close"));
    const int c = int(*channel) - 1;
    RelayButtonPress button(*this, c, raise);
    if (!overWebServer()) {
        // The button of a latched relay shows the state it leaves: closed to open it.
        button.down(open ? 1 : 0);
        return button.result();
    }
    // The web server has a click and no direction: as the operator does on the panel, click
    // the button only when the relay shows the other state.
    if (!awaitWebReadings(m_site, c / 8)) {
        return m_line.fail(QStringLiteral("no readings from the web server"));
    }
    // closed is the state the panel shows for this side. For example, for `latch 9 raise open`,
    // channel index 8 is read from group 1; if raiseOn is false, the relay is already open and
    // Success is printed without a click.
    const bool closed = raise ? m_site.channel(c).raiseOn : m_site.channel(c).lowerOn;
    if (closed == !open)
        return m_line.printCode(KorvoCmd::Result::Success);
    // The button is released only after a successful press.
    if (button.down(closed ? 1 : 0))
        button.up();
    return button.result();
}

// m_code follows each relayAnswered from the Site. The connection uses m_operation as its context,
// so it ends with this press object.
CtlSiteCommands::RelayButtonPress::RelayButtonPress(CtlSiteCommands &commands, int channel, bool raise)
    : m_commands(commands), m_operation(commands.m_program, commands.m_site), m_channel(channel),
      m_button(raise ? RelayOperation::RaiseButton : RelayOperation::LowerButton)
{
    QObject::connect(&commands.m_site, &Site::relayAnswered, &m_operation, [this](int, quint8 answered) {
        m_code = answered;
    });
}

// The site record's relay protection key is passed with every press; latchState is forwarded to
// the operation unchanged.
bool CtlSiteCommands::RelayButtonPress::down(int latchState)
{
    // A command line is a deliberate act: it holds the relay protection key the site asks for.
    const int key = m_commands.m_site.record().RelayProtect;
    return settle(m_operation.press(m_channel, m_button, key, latchState));
}

bool CtlSiteCommands::RelayButtonPress::downForPulse()
{
    return settle(m_operation.pressForPulse(m_channel, m_button, m_commands.m_site.record().RelayProtect));
}

bool CtlSiteCommands::RelayButtonPress::up()
{
    return settle(m_operation.release(m_channel, m_button));
}

bool CtlSiteCommands::RelayButtonPress::upAfterEarlierPress()
{
    return settle(m_operation.releaseAfterEarlierPress(m_channel, m_button));
}

// Sets m_code three ways. A command refused before sending gets AccessLevel or NoAnswer, depending
// on the user's level. Over the web server, a sent command counts as Success. On other links,
// m_code is reset to NoAnswer and the queue is drained, so only a Success that relayAnswered
// delivers during the drain makes this true.
bool CtlSiteCommands::RelayButtonPress::settle(bool sent)
{
    if (!sent) {
        // Refused before it left: the user's level (the operation logged why), or a link that
        // did not carry it.
        const bool mayOperate = AccessLevels::isControllerOrAbove(m_commands.m_site.accessLevel());
        m_code = mayOperate ? KorvoCmd::Result::NoAnswer : KorvoCmd::Result::AccessLevel;
        return false;
    }
    if (m_commands.overWebServer()) {
        // The web server's answer to a control request carries no result of its own.
        m_code = KorvoCmd::Result::Success;
        return true;
    }
    m_code = KorvoCmd::Result::NoAnswer;
    drainSiteQueue(m_commands.m_site);
    return m_code == KorvoCmd::Result::Success;
}

// Prints the last code through the command line's printCode and returns its exit status.
int CtlSiteCommands::RelayButtonPress::result()
{
    return m_commands.m_line.printCode(m_code);
}

// With no words, group 0 is read to refresh the unit's clock, which is then printed. `clock set`
// sends the PC's time, then its date. Each command is three bytes, smallest field first: seconds,
// minutes, hours, then day, month and the year modulo 100. For example, 14:05:09 is sent as the
// bytes 9, 5, 14.
int CtlSiteCommands::clock()
{
    if (m_args.args.isEmpty()) {
        m_site.readMeters(m_site.accessLevel(), 0);
        if (m_site.lastResultCode() != KorvoCmd::Result::Success)
            return m_line.printCode(m_site.lastResultCode());
        m_out << "clock=" << m_site.UnitDateTime() << "\n";
        return KorvoCtl::ExitOk;
    }
    if (m_args.args != QStringList{QStringLiteral("set")})
        return m_line.badArguments(QStringLiteral("clock [set]"));
    // The whole PC time, hour included: this is an operator's deliberate setting, not the
    // periodic check that leaves the unit's hour alone.
    const QDateTime now = QDateTime::currentDateTime();
    QByteArray time, date;
    time.append(char(now.time().second())).append(char(now.time().minute())).append(char(now.time().hour()));
    date.append(char(now.date().day())).append(char(now.date().month())).append(char(now.date().year() % 100));
    m_site.addCommand(QueuedCommand::of(QueuedCommand::SetTime, time));
    drainSiteQueue(m_site);
    // The date is sent only after the time has been accepted.
    if (m_site.lastResultCode() != KorvoCmd::Result::Success)
        return m_line.printCode(m_site.lastResultCode());
    m_site.addCommand(QueuedCommand::of(QueuedCommand::SetDate, date));
    drainSiteQueue(m_site);
    return m_line.printCode(m_site.lastResultCode());
}

// N is one byte, 0 to 255. After success, the temperature and silence channels print their own
// value; any other channel prints code=1.
int CtlSiteCommands::special()
{
    const auto channel = m_args.args.size() == 1 ? CtlArguments::number(m_args.args[0]) : std::nullopt;
    if (!channel || *channel < 0 || *channel > 255)
        return m_line.badArguments(QStringLiteral("special N"));
    m_site.addCommand(QueuedCommand::of(QueuedCommand::SpecialChannel, QByteArray(1, char(*channel))));
    drainSiteQueue(m_site);
    if (m_site.lastResultCode() != KorvoCmd::Result::Success)
        return m_line.printCode(m_site.lastResultCode());
    if (*channel == KorvoCmd::SpecialTemperature)
        m_out << "temperature=" << m_site.temperatureLabel() << "\n";
    else if (*channel == KorvoCmd::SpecialSilence)
        m_out << "silence=" << m_site.silenceText() << "\n";
    else
        m_out << "code=1\n";
    return KorvoCtl::ExitOk;
}

int CtlSiteCommands::logDownload(bool errorLog)
{
    if (m_args.args.size() != 1)
        return m_line.badArguments(m_args.command + QStringLiteral(" FILE"));
    // The target file goes into the site record's log path before the download command is queued.
    if (errorLog)
        m_site.record().Logs.HWErrLogFile = m_args.args[0];
    else
        m_site.record().Logs.HWLogFile = m_args.args[0];
    m_site.addCommand(
        errorLog ? QueuedCommand::of(QueuedCommand::HardwareErrorLog).withPurpose(QueuedCommand::Purpose::OpenErrorLog)
                 : QueuedCommand::of(QueuedCommand::HardwareLog));
    drainSiteQueue(m_site);
    return m_line.printCode(m_site.lastResultCode());
}

// The unit's answer is not checked: the line is printed and ExitOk returned once the queue is
// drained.
int CtlSiteCommands::reboot()
{
    m_site.addCommand(QueuedCommand::of(QueuedCommand::Reboot));
    drainSiteQueue(m_site);
    m_out << "reboot sent\n";
    return KorvoCtl::ExitOk;
}

// The rate must be one of the listed words. Success is judged by whether the site record holds the
// new rate after SetBaudRate, not by any return value.
int CtlSiteCommands::baud()
{
    static const QStringList rates = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
    if (m_args.args.size() != 1 || !rates.contains(m_args.args[0]))
        return m_line.badArguments(QStringLiteral("baud RATE, one of ") + rates.join(QLatin1Char(' ')));
    m_site.SetBaudRate(m_args.args[0]);
    const bool changed = m_site.record().Ser.BaudRate == m_args.args[0];
    m_out << (changed ? QStringLiteral("baud=") + m_args.args[0] : QStringLiteral("baud unchanged")) << "\n";
    return changed ? KorvoCtl::ExitOk : KorvoCtl::ExitRefused;
}

// Reads every transfer item of the EEPROM map, the serial EEPROM map and the event address map, in
// that order. Each item is written as a line "KIND ADDRESS LENGTH HEX". A short read is still
// written but counted as failed. Any failure skips the commit, so the QSaveFile does not replace
// the target, and the count of failures is printed with ExitRefused.
int CtlSiteCommands::dumpConfig()
{
    if (m_args.args.size() != 1)
        return m_line.badArguments(QStringLiteral("dump-config FILE"));
    QSaveFile file(m_args.args[0]);
    if (!OwnerOnlyFile::open(file)) {
        return m_line.fail(QStringLiteral("cannot write ") + m_args.args[0]);
    }
    const quint8 hwid = m_site.GetHWID();
    int items = 0;
    int failed = 0;
    for (const UnitMemoryMap &map : {UnitMemoryMap::eeprom(hwid), UnitMemoryMap::seeprom(hwid, m_site.CurExpanNum()),
                                     UnitMemoryMap::LoadSEEPromAddrEvents(hwid)}) {
        // The serial EEPROM maps are read with SEEPROMRead, the others with EEPROMRead, both at
        // the site's current access level.
        const bool serial = map.memory() == UnitMemory::SEEProm;
        for (const MemoryItem &item : map.transferItems()) {
            const quint8 length = quint8(item.length);
            const QByteArray bytes = serial ? m_site.SEEPROMRead(m_site.accessLevel(), length, item.addressBytes())
                                            : m_site.EEPROMRead(m_site.accessLevel(), length, item.addressBytes());
            if (bytes.size() != item.length)
                ++failed;
            file.write(QStringLiteral("%1 %2 %3 %4\n")
                           .arg(serial ? QStringLiteral("SEEPROM") : QStringLiteral("EEPROM"))
                           .arg(item.address)
                           .arg(item.length)
                           .arg(QString::fromLatin1(bytes.toHex()))
                           .toLatin1());
            ++items;
        }
    }
    if (failed > 0 || !OwnerOnlyFile::commit(file)) {
        m_out << "items=" << items << " failed=" << failed << "\n";
        return KorvoCtl::ExitRefused;
    }
    m_out << "items=" << items << "\n";
    return KorvoCtl::ExitOk;
}
