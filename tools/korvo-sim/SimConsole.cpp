/*
 * Reads text commands from a file descriptor, breaks them into lines and answers each line with
 * one output signal. execute() dispatches on the first word to a handler. The handler checks the
 * arguments, then acts on the SimUnit (channels, alarms, faults, memory) or on the UnitLine
 * (power, modem). It returns "ok", an error text or the data asked for. Channels are 1-based on
 * the console and 0-based inside. Unplug, replug and quit are only signalled; whoever is connected
 * to those signals carries them out.
 */
#include "SimConsole.h"

#include "FactoryImage.h"
#include "SimUnit.h"
#include "StateDump.h"
#include "UnitFloat.h"
#include "UnitLine.h"

#include <QJsonDocument>
#include <QSocketNotifier>
#include <limits>

#include <unistd.h>

namespace {

// The shared reply for a wrong argument count or a value that does not parse or is out of range.
const QString BadArguments = QStringLiteral("error: wrong arguments; \"help\" lists the commands");

// Accepts on, off, 1 or 0 in any case. On anything else it returns false and leaves *on unchanged.
bool onOff(const QString &text, bool *on)
{
    const QString t = text.toLower();
    if (t == QLatin1String("on") || t == QLatin1String("1")) {
        *on = true;
        return true;
    }
    if (t == QLatin1String("off") || t == QLatin1String("0")) {
        *on = false;
        return true;
    }
    return false;
}

} // namespace

SimConsole::SimConsole(SimUnit &unit, UnitLine &line, QObject *parent)
    : QObject(parent)
    , m_unit(unit)
    , m_line(line)
{
}

QString SimConsole::help()
{
    return QStringLiteral(
        "meter CH VALUE        fix the reading of channel CH (1-based)\n"
        "meter CH free         let the reading wander again\n"
        "wave CH SPEC          the reading follows walk, const:V, ramp:LOW:HIGH:SECONDS or\n"
        "                      sine:LOW:HIGH:SECONDS (unit seconds)\n"
        "status CH on|off      set a status input (ends its schedule)\n"
        "schedule CH ON:OFF    the input switches on for ON and off for OFF unit seconds\n"
        "alarm CH TYPE         push an alarm: 1 low warning, 2 high warning, 3 low critical,\n"
        "                      4 high critical, 5 status warning, 6 status critical\n"
        "clear [CH]            take the new alarms of channel CH (or all) off the new stack\n"
        "temperature C         board temperature in degrees Celsius\n"
        "silence on|off        the silence detector\n"
        "lognow                ask the program for a software log entry\n"
        "hwerror TEXT          record a hardware error\n"
        "poke ee|see ADDR B..  change memory at the unit (decimal bytes); the program is told\n"
        "code LEVEL [TEXT]     set (or clear) the computer access code of level 0-3\n"
        "fault CMD|any KIND [TIMES]\n"
        "                      misbehave on the next answers to command CMD (decimal) or any:\n"
        "                      KIND is a status letter, drop, corrupt, split, delay[:MS],\n"
        "                      garbage, stop (no answers until cleared) or close (unplug)\n"
        "fault random PERCENT [SEED]\n"
        "                      a harmless fault on that share of all answers\n"
        "fault read ee|see ADDR KIND [TIMES]\n"
        "                      misbehave on the next reads of the memory item at ADDR\n"
        "fault clear           forget every fault and answer again\n"
        "badfloat CH min|max|lowc|highc|loww|highw [nan|inf]\n"
        "                      put a float that is not a number into a meter scale or limit\n"
        "writes [clear]        the memory writes accepted so far (memory address length)\n"
        "power [recovery]      switch the unit off and on; in recovery only the loader answers\n"
        "unplug | replug       pull the device out, or put it back (new device, same alias)\n"
        "modem connect|busy|nocarrier\n"
        "                      how the modem's next calls end\n"
        "modem drop            the carrier goes in the middle of a call\n"
        "show                  the live state\n"
        "dump                  the whole state as one line of JSON\n"
        "quit                  end the simulation");
}

// One notifier per attached descriptor. Each activation leads to a single read in readInput.
void SimConsole::attach(int fd)
{
    m_fd = fd;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SimConsole::readInput);
}

void SimConsole::readInput()
{
    char buffer[1024];
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    // A read error is treated like end of input. Once the notifier is disabled, no further reads
    // happen.
    if (n <= 0) {
        // End of input: the unit runs on without a console.
        m_notifier->setEnabled(false);
        return;
    }
    m_pending.append(buffer, int(n));
    // Complete lines run in order and any unfinished tail waits for the next read. Blank lines get
    // no answer.
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        const QString line = QString::fromLatin1(m_pending.left(end)).trimmed();
        m_pending.remove(0, end + 1);
        if (!line.isEmpty())
            emit output(execute(line));
    }
    // A tail over 4096 bytes with no newline is thrown away, so that unfinished command is lost
    // instead of growing without bound.
    if (m_pending.size() > 4096)
        m_pending.clear();
}

int SimConsole::channelArg(const QString &text) const
{
    bool ok = false;
    // "1" gives channel 0. "0", a number above the channel count, or text that is not a number
    // gives -1.
    const int channel = text.toInt(&ok) - 1;
    return ok && channel >= 0 && channel < m_unit.channels().count() ? channel : -1;
}

QString SimConsole::execute(const QString &line)
{
    // Runs of spaces separate the words; tabs do not.
    QStringList args = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (args.isEmpty())
        return BadArguments;
    // Only the command word ignores case. Each handler decides about its own arguments.
    const QString command = args.takeFirst().toLower();
    if (command == QLatin1String("help"))
        return help();
    if (command == QLatin1String("meter"))
        return meter(args);
    if (command == QLatin1String("status"))
        return statusInput(args);
    if (command == QLatin1String("alarm"))
        return alarm(args);
    if (command == QLatin1String("fault"))
        return fault(args);
    if (command == QLatin1String("poke"))
        return poke(args);
    if (command == QLatin1String("badfloat"))
        return badFloat(args);
    if (command == QLatin1String("writes"))
        return writes(args);
    if (command == QLatin1String("code"))
        return code(args);
    if (command == QLatin1String("show"))
        return show();
    if (command == QLatin1String("wave"))
        return wave(args);
    if (command == QLatin1String("schedule"))
        return schedule(args);
    if (command == QLatin1String("clear"))
        return clearAlarms(args);
    if (command == QLatin1String("power"))
        return power(args);
    if (command == QLatin1String("modem"))
        return modem(args);
    // These commands need an exact argument count. With any other count, for example "dump x",
    // they fall through to the "unknown command" reply instead of BadArguments.
    if (command == QLatin1String("dump") && args.isEmpty())
        return QString::fromUtf8(QJsonDocument(StateDump::toJson(m_unit, m_line)).toJson(QJsonDocument::Compact));
    if (command == QLatin1String("unplug") && args.isEmpty()) {
        emit unplugRequested();
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("replug") && args.isEmpty()) {
        emit replugRequested();
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("temperature") && args.size() == 1) {
        bool ok = false;
        const float value = args[0].toFloat(&ok);
        if (!ok)
            return BadArguments;
        m_unit.setTemperature(value);
        return QStringLiteral("ok");
    }
    // Declared here because onOff fills it inside the condition below.
    bool on = false;
    if (command == QLatin1String("silence") && args.size() == 1 && onOff(args[0], &on)) {
        m_unit.setSilence(on);
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("lognow") && args.isEmpty()) {
        m_unit.requestLogEntry();
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("hwerror") && !args.isEmpty()) {
        m_unit.logs().addError(args.join(QLatin1Char(' ')));
        return QStringLiteral("ok");
    }
    // quit accepts and ignores any arguments.
    if (command == QLatin1String("quit")) {
        emit quitRequested();
        return QStringLiteral("ok");
    }
    return QStringLiteral("error: unknown command \"%1\"").arg(command);
}

QString SimConsole::meter(const QStringList &args)
{
    if (args.size() != 2)
        return BadArguments;
    const int channel = channelArg(args[0]);
    if (channel < 0)
        return BadArguments;
    // "free" hands the channel back to its wandering reading. A number fixes it.
    if (args[1].toLower() == QLatin1String("free")) {
        m_unit.channels().releaseMeter(channel);
        return QStringLiteral("ok");
    }
    bool ok = false;
    const float value = args[1].toFloat(&ok);
    if (!ok)
        return BadArguments;
    m_unit.channels().setMeter(channel, value);
    // Alarms are checked right away, so a fixed value past a limit raises its alarm before the
    // next answer.
    m_unit.checkAlarms();
    return QStringLiteral("ok");
}

QString SimConsole::statusInput(const QStringList &args)
{
    bool on = false;
    // When the count is wrong, channel is -1 and the condition stops before args[1] is read.
    const int channel = args.size() == 2 ? channelArg(args[0]) : -1;
    if (channel < 0 || !onOff(args[1], &on))
        return BadArguments;
    m_unit.channels().setStatusInput(channel, on);
    m_unit.checkAlarms();
    return QStringLiteral("ok");
}

QString SimConsole::alarm(const QStringList &args)
{
    const int channel = args.size() == 2 ? channelArg(args[0]) : -1;
    bool ok = false;
    const int type = args.size() == 2 ? args[1].toInt(&ok) : 0;
    // The type must lie within the UnitAlarms constants that the help lists as 1 to 6.
    if (channel < 0 || !ok || type < UnitAlarms::MeterLowWarning || type > UnitAlarms::StatusCritical)
        return BadArguments;
    // Pushed directly, whatever the channel's reading is.
    m_unit.alarms().raise({quint8(channel), quint8(type)});
    return QStringLiteral("ok");
}

QString SimConsole::fault(const QStringList &args)
{
    // The forms are tried in order: clear, random, read, and then the per-command form.
    if (args.size() == 1 && args[0].toLower() == QLatin1String("clear")) {
        m_unit.clearFaults();
        return QStringLiteral("ok");
    }
    bool ok = true;
    if (!args.isEmpty() && args[0].toLower() == QLatin1String("random")) {
        const int percent = args.value(1).toInt(&ok);
        bool seedOk = true;
        // Without a seed, 1 is passed.
        const quint32 seed = args.size() == 3 ? args[2].toUInt(&seedOk) : 1;
        if (args.size() < 2 || args.size() > 3 || !ok || !seedOk || percent < 0 || percent > 100)
            return BadArguments;
        m_unit.faults().setRandom(percent, seed);
        return QStringLiteral("ok");
    }
    if (!args.isEmpty() && args[0].toLower() == QLatin1String("read"))
        return readFault(args.mid(1));
    if (args.size() < 2 || args.size() > 3)
        return BadArguments;
    // "any" selects FaultPlan::AnyCommand. Otherwise the command must be a decimal number from 0
    // to 255.
    int command = FaultPlan::AnyCommand;
    if (args[0].toLower() != QLatin1String("any")) {
        command = args[0].toInt(&ok);
        if (!ok || command < 0 || command > 255)
            return BadArguments;
    }
    const auto fault = FaultPlan::parse(args[1]);
    // Example: "fault 12 drop" gives command 12 and times 1. With no third argument, ok keeps its
    // true value from before.
    const int times = args.size() == 3 ? args[2].toInt(&ok) : 1;
    if (!fault || !ok || times < 1)
        return BadArguments;
    m_unit.faults().add(command, *fault, times);
    return QStringLiteral("ok");
}

QString SimConsole::readFault(const QStringList &args)
{
    if (args.size() < 3 || args.size() > 4)
        return BadArguments;
    const MemoryPlace::Memory memory = memoryArg(args[0]);
    bool ok = false;
    const int address = args[1].toInt(&ok);
    bool timesOk = true;
    const int times = args.size() == 4 ? args[3].toInt(&timesOk) : 1;
    const auto fault = FaultPlan::parse(args[2]);
    // The address must lie inside the chosen memory, from 0 up to UnitMemory::size(memory) minus
    // 1.
    if (memory == MemoryPlace::Absent || !ok || address < 0 || address >= UnitMemory::size(memory) || !fault
        || !timesOk || times < 1)
        return BadArguments;
    m_unit.faults().addRead(memory, address, *fault, times);
    return QStringLiteral("ok");
}

QString SimConsole::badFloat(const QStringList &args)
{
    // Channel is checked against the console's channel count here and against the variant's
    // channel count below.
    const int channel = args.size() == 2 || args.size() == 3 ? channelArg(args[0]) : -1;
    const UnitVariant &v = m_unit.memory().variant();
    const QHash<QString, MemoryPlace> places = {
        {QStringLiteral("min"), v.minScale},       {QStringLiteral("max"), v.maxScale},
        {QStringLiteral("lowc"), v.lowCritical},   {QStringLiteral("highc"), v.highCritical},
        {QStringLiteral("loww"), v.lowWarning},    {QStringLiteral("highw"), v.highWarning},
    };
    // Without a third argument the value is NaN.
    const QString kind = args.value(2, QStringLiteral("nan")).toLower();
    const auto place = places.constFind(args.value(1).toLower());
    if (channel < 0 || channel >= v.channels || place == places.cend()
        || (kind != QLatin1String("nan") && kind != QLatin1String("inf")))
        return BadArguments;
    // Written without telling the program: memory that went bad by itself, found only by reading it.
    const float bad = kind == QLatin1String("nan") ? std::numeric_limits<float>::quiet_NaN()
                                                   : std::numeric_limits<float>::infinity();
    // Each channel's float takes 4 bytes from the place's address. Console channel 4 (index 3) is
    // written at address + 12.
    m_unit.memory().write(place->memory, place->address + 4 * channel, UnitFloat::encode(bad));
    return QStringLiteral("ok");
}

QString SimConsole::writes(const QStringList &args)
{
    // Only the single word "clear" empties the log; any other argument is refused.
    if (args == QStringList{QStringLiteral("clear")}) {
        m_unit.clearWriteLog();
        return QStringLiteral("ok");
    }
    if (!args.isEmpty())
        return BadArguments;
    QStringList lines;
    // One line per accepted write, in log order, and "ok" as the last line so a reader knows where
    // the list ends.
    for (const SimUnit::MemoryWrite &w : m_unit.writeLog())
        lines.append(QStringLiteral("%1 %2 %3")
                         .arg(w.memory == MemoryPlace::EEPROM ? QStringLiteral("ee") : QStringLiteral("see"))
                         .arg(w.address)
                         .arg(w.length));
    lines.append(QStringLiteral("ok"));
    return lines.join(QLatin1Char('\n'));
}

// Both console commands that take a memory use this. Any word other than ee or see gives Absent,
// and the caller refuses it.
MemoryPlace::Memory SimConsole::memoryArg(const QString &text)
{
    const QString which = text.toLower();
    return which == QLatin1String("ee")    ? MemoryPlace::EEPROM
           : which == QLatin1String("see") ? MemoryPlace::SEEPROM
                                           : MemoryPlace::Absent;
}

QString SimConsole::wave(const QStringList &args)
{
    const int channel = args.size() == 2 ? channelArg(args[0]) : -1;
    if (channel < 0)
        return BadArguments;
    QString error;
    // The parser's own error text is passed on after "error: ".
    const auto wave = Waveform::parse(args[1], &error);
    if (!wave)
        return QStringLiteral("error: ") + error;
    m_unit.channels().setWaveform(channel, *wave);
    // Alarms are checked at once, as for a fixed meter, so the first point of the new wave counts.
    m_unit.checkAlarms();
    return QStringLiteral("ok");
}

QString SimConsole::schedule(const QStringList &args)
{
    const int channel = args.size() == 2 ? channelArg(args[0]) : -1;
    if (channel < 0)
        return BadArguments;
    QString error;
    const auto schedule = StatusSchedule::parse(args[1], &error);
    // A schedule that does not parse leaves the channel's current input untouched.
    if (!schedule)
        return QStringLiteral("error: ") + error;
    m_unit.channels().setSchedule(channel, schedule);
    m_unit.checkAlarms();
    return QStringLiteral("ok");
}

QString SimConsole::clearAlarms(const QStringList &args)
{
    // With no argument, channel stays -1 and is passed on to clearNew as -1.
    const int channel = args.size() == 1 ? channelArg(args[0]) : -1;
    if (args.size() > 1 || (args.size() == 1 && channel < 0))
        return BadArguments;
    m_unit.alarms().clearNew(channel);
    return QStringLiteral("ok");
}

QString SimConsole::power(const QStringList &args)
{
    // Only a bare "power" or "power recovery" is accepted.
    const bool recovery = args.size() == 1 && args[0].toLower() == QLatin1String("recovery");
    if (!args.isEmpty() && !recovery)
        return BadArguments;
    m_line.powerCycle(recovery);
    return QStringLiteral("ok");
}

QString SimConsole::modem(const QStringList &args)
{
    // Exactly one known word is accepted. Anything else, including no word, gets BadArguments.
    const QString what = args.size() == 1 ? args[0].toLower() : QString();
    if (what == QLatin1String("connect"))
        m_line.setDialOutcome(ModemDialogue::Outcome::Connect);
    else if (what == QLatin1String("busy"))
        m_line.setDialOutcome(ModemDialogue::Outcome::Busy);
    else if (what == QLatin1String("nocarrier"))
        m_line.setDialOutcome(ModemDialogue::Outcome::NoCarrier);
    else if (what == QLatin1String("drop"))
        m_line.dropCarrier();
    else
        return BadArguments;
    return QStringLiteral("ok");
}

QString SimConsole::poke(const QStringList &args)
{
    if (args.size() < 3)
        return BadArguments;
    const MemoryPlace::Memory memory = memoryArg(args[0]);
    bool ok = false;
    const int address = args[1].toInt(&ok);
    if (memory == MemoryPlace::Absent || !ok)
        return BadArguments;
    QByteArray data;
    // Every byte must be a decimal from 0 to 255. A single bad byte refuses the whole poke before
    // memory changes.
    for (qsizetype i = 2; i < args.size(); ++i) {
        const int value = args[i].toInt(&ok);
        if (!ok || value < 0 || value > 255)
            return BadArguments;
        data.append(char(value));
    }
    // write() rejects the poke when the address range falls outside the memory, and then nothing
    // is noted for the program.
    if (!m_unit.memory().write(memory, address, data))
        return QStringLiteral("error: outside the memory");
    // Only the start address is noted, even when several bytes were written.
    m_unit.noteMemoryChangedAtUnit(memory, address);
    return QStringLiteral("ok");
}

QString SimConsole::code(const QStringList &args)
{
    bool ok = false;
    // The level must be 0 to 3. A missing text becomes an empty string, which clears that level's
    // code.
    const int level = args.isEmpty() ? -1 : args[0].toInt(&ok);
    if (!ok || level < 0 || level > 3 || args.size() > 2)
        return BadArguments;
    const QString text = args.value(1);
    if (text.size() > 16)
        return QStringLiteral("error: a code has at most 16 characters");
    FactoryImage::setComputerCode(m_unit.memory(), level, text);
    const MemoryPlace &codes = m_unit.memory().variant().computerCodes;
    // The code slots are 17 bytes apart, so level 2 is noted at address + 34.
    m_unit.noteMemoryChangedAtUnit(codes.memory, codes.address + 17 * level);
    return QStringLiteral("ok");
}

QString SimConsole::show() const
{
    QStringList lines;
    UnitChannels &ch = m_unit.channels();
    // At most eight channels per group are listed. For example, 2 groups with 24 channels show 16.
    const int shown = std::min(ch.count(), m_unit.groups() * 8);
    for (int c = 0; c < shown; ++c) {
        // Fixed widths and padded words such as "on " and "open  " keep the columns lined up.
        lines.append(QStringLiteral("%1: meter %2  status %3  raise %4  lower %5")
                         .arg(c + 1, 2)
                         .arg(double(ch.meter(c)), 8, 'f', 2)
                         .arg(ch.led(c) ? QStringLiteral("on ") : QStringLiteral("off"))
                         .arg(ch.raise(c) ? QStringLiteral("closed") : QStringLiteral("open  "))
                         .arg(ch.lower(c) ? QStringLiteral("closed") : QStringLiteral("open")));
    }
    // The closing line gives the counts of new and saved alarms and the unit's clock text.
    lines.append(QStringLiteral("alarms: %1 new, %2 saved; clock %3")
                     .arg(m_unit.alarms().newCount())
                     .arg(m_unit.alarms().savedCount())
                     .arg(QString::fromLatin1(m_unit.clock().text())));
    return lines.join(QLatin1Char('\n'));
}
