/*
 * Answers one framed request the way the unit would. handle splits the body into access code,
 * command byte and parameters, gives planned faults their chance and lets unit time pass. It then
 * checks the checksum, password, command table, access level and parameter count before calling
 * the command's handler. Handlers read and change the memory, channels, alarms, logs and clock,
 * and return a body that starts with a status letter. Work the line must do afterwards (reboot,
 * factory reset, firmware loader, receiving voice data) is returned in Answer::then. Memory
 * changes are saved through persist when a state file is in use, and events pass through note to
 * the event log and the activity signal.
 */
#include "SimUnit.h"

#include "AccessCodeFormat.h"
#include "KorvoCommands.h"
#include "StateFile.h"
#include "UnitKind.h"

#include <QRegularExpression>

using namespace KorvoCmd;

namespace {

// An answer body made of the status letter alone.
QByteArray status(char letter)
{
    return QByteArray(1, letter);
}

QByteArray ok(const QByteArray &data = {})
{
    return status(Status::Ok) + data;
}

// A decimal number as the unit takes it from a calibration command: digits, an optional leading
// minus, at most one point with at most 3 digits after it.
bool isUnitNumber(const QByteArray &text)
{
    // Accepts "12", "-3.5", "7." and ".125". Refuses "1.2345", "+1" and the empty text.
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9]+(\\.[0-9]{0,3})?$|^-?\\.[0-9]{1,3}$"));
    return pattern.match(QString::fromLatin1(text)).hasMatch();
}

} // namespace

SimUnit::SimUnit(const UnitVariant &variant, const FactorySettings &factory, quint32 seed, QObject *parent)
    : QObject(parent)
    , m_factory(factory)
    , m_memory(variant)
    , m_channels(m_memory, seed)
    , m_alarms(variant.channels)
{
    // Memory is filled from the factory settings before the channels are centred, the same order
    // useStateFile keeps after loading a file.
    FactoryImage::restore(m_memory, factory);
    m_channels.centre();
}

const QHash<quint8, SimUnit::Command> &SimUnit::commands()
{
    // Reading is open to every level, operating relays and alarms needs a Controller, and
    // anything that changes the unit's configuration or state needs an Administrator.
    static const QHash<quint8, Command> table = {
        {ReadMeters, {0, 1, &SimUnit::readMeters}},
        {SEEPROMRead, {0, 3, &SimUnit::seepromRead}},
        {ReadNewAlarmStack, {0, 0, &SimUnit::newStack}},
        {ReadSavedAlarmStack, {0, 0, &SimUnit::savedStack}},
        {Ping, {0, 0, &SimUnit::ping}},
        {EEPROMRead, {0, 3, &SimUnit::eepromRead}},
        {FirmwareVersion, {0, 0, &SimUnit::firmwareVersion}},
        {ReadActiveAlarms, {0, 1, &SimUnit::activeAlarms}},
        {ReadRelayRestrictions, {0, 0, &SimUnit::relayRestrictions}},
        {RedetectExpansions, {2, 0, &SimUnit::redetect}},
        {ReadSpecialChannel, {0, 1, &SimUnit::specialChannel}},
        {RaiseRelay, {1, 2, &SimUnit::momentaryRelay}},
        {LowerRelay, {1, 2, &SimUnit::momentaryRelay}},
        {X10Operation, {1, 3, &SimUnit::x10}},
        {CloseLatchedRelay, {1, 2, &SimUnit::latchedRelay}},
        {OpenLatchedRelay, {1, 2, &SimUnit::latchedRelay}},
        {MoveAlarmToSaved, {1, 1, &SimUnit::alarmIndexOp}},
        {DeleteNewAlarm, {1, 1, &SimUnit::alarmIndexOp}},
        {DeleteSavedAlarm, {1, 1, &SimUnit::alarmIndexOp}},
        {AcknowledgeAllAlarms, {1, 0, &SimUnit::acknowledgeAll}},
        {DeleteAllAlarms, {1, 0, &SimUnit::deleteAll}},
        {Reboot, {2, 0, &SimUnit::reboot}},
        {FactoryReset, {2, 0, &SimUnit::factory}},
        {ConfigureMeter, {2, 3, &SimUnit::configureMeter}},
        {DownloadHardwareLog, {0, 0, &SimUnit::hardwareLog}},
        {SEEPROMWrite, {2, 3, &SimUnit::seepromWrite}},
        {ResetModules, {2, 0, &SimUnit::resetModules}},
        {PlayAudio, {1, 5, &SimUnit::playAudio}},
        {EEPROMWrite, {2, 3, &SimUnit::eepromWrite}},
        {WriteVoiceData, {2, 4, &SimUnit::writeVoice}},
        {DownloadHardwareErrorLog, {0, 0, &SimUnit::errorLog}},
        {ClearHardwareErrorLog, {2, 0, &SimUnit::clearErrorLog}},
        {EnterFirmwareLoader, {2, 0, &SimUnit::enterLoader}},
        {SetTime, {2, 3, &SimUnit::setTime}},
        {SetDate, {2, 3, &SimUnit::setDate}},
    };
    return table;
}

SimUnit::Answer SimUnit::handle(const QByteArray &body, bool checksumOk)
{
    Answer answer;
    Request r;
    int next = 0;
    // levelOf sets next to the first byte after the code field and gives -1 for a missing or
    // unknown code.
    r.level = levelOf(body, &next);
    // A body that ends right after the code field has no command byte.
    const bool hasCommand = next < body.size();
    if (hasCommand) {
        r.command = quint8(body.at(next));
        r.params = body.mid(next + 1);
    }

    // A stopped unit, or a fault that replaces the answer, returns before any unit time passes.
    // With Drop or Stop the body stays empty.
    if (m_stopped || (hasCommand && applyFault(r, answer)))
        return answer;
    // With per-request time set, every request that gets this far moves unit time, including
    // requests that are refused below.
    if (m_requestSeconds > 0)
        elapse(m_requestSeconds, m_requestMovesMeters);

    // The order of these checks decides which status a faulty request gets. A bad checksum with an
    // unknown code answers BadChecksum, and an unknown command at too low a level answers
    // InvalidCommand.
    if (!checksumOk) {
        answer.body = status(Status::BadChecksum);
    } else if (r.level < 0) {
        answer.body = status(Status::InvalidPassword);
    } else if (!hasCommand) {
        answer.body = status(Status::TooFewParameters);
    } else if (const auto it = commands().constFind(r.command); it == commands().cend()) {
        answer.body = status(Status::InvalidCommand);
    } else if (r.level < it->level) {
        answer.body = status(Status::AccessLevel);
    } else if (r.params.size() < it->minParams) {
        answer.body = status(Status::TooFewParameters);
    } else {
        answer.body = (this->*(it->handler))(r, answer);
    }
    // An answer that is not Ok never carries a follow-up action.
    if (answer.body.at(0) != Status::Ok)
        answer.then = Answer::Then::Nothing;
    return answer;
}

// Returns true when the fault replaces the answer entirely. Corrupt and the line faults return
// false, so normal handling goes on and the answer only carries the mark for the line to apply
// when sending.
bool SimUnit::applyFault(const Request &r, Answer &answer)
{
    std::optional<FaultPlan::Fault> fault;
    const bool memoryRead = r.command == EEPROMRead || r.command == SEEPROMRead;
    // Memory reads with a full address are first matched against faults planned for that address.
    // The address is little-endian: parameters 0x10 and 0x02 give 0x0210, which is 528.
    if (memoryRead && r.params.size() >= 3)
        fault = m_faults.takeRead(r.command == EEPROMRead ? MemoryPlace::EEPROM : MemoryPlace::SEEPROM,
                                  r.param(1) + 256 * r.param(2));
    // Without an address fault, the faults planned for the command byte (or for any command)
    // apply.
    if (!fault)
        fault = m_faults.take(r.command);
    if (!fault)
        return false;
    switch (fault->kind) {
    case FaultPlan::Kind::Letter:
        answer.body = status(fault->letter);
        return true;
    case FaultPlan::Kind::Drop:
        return true;
    case FaultPlan::Kind::Stop:
        // The unit stays silent until clearFaults or restart clears m_stopped.
        m_stopped = true;
        note(QStringLiteral("unit stopped answering"));
        return true;
    case FaultPlan::Kind::Corrupt:
        answer.corrupt = true;
        return false;
    case FaultPlan::Kind::Split:
    case FaultPlan::Kind::Delay:
    case FaultPlan::Kind::Garbage:
    case FaultPlan::Kind::Close:
        answer.lineFault = fault;
        return false;
    }
    return false;
}

// Each level owns a 17-byte record: a length byte, then up to 16 characters, so level 2 starts at
// address + 34. Levels are tried from Master down, so a code stored at two levels gives the higher
// one.
int SimUnit::accessLevel(const QByteArray &code) const
{
    if (code.isEmpty() || code.size() > 16 || code.contains('\0'))
        return -1;
    const MemoryPlace &codes = m_memory.variant().computerCodes;
    for (int level = 3; level >= 0; --level) {
        const QByteArray record = m_memory.read(codes.memory, codes.address + 17 * level, 17);
        const int length = quint8(record.at(0));
        // A length of 0 or above 16 marks a record that never matches.
        if (length >= 1 && length <= 16 && record.mid(1, length) == code)
            return level;
    }
    return -1;
}

// With a body of "1234", a 0 byte and then the command, end is 4 and the command sits at index 5.
int SimUnit::levelOf(const QByteArray &body, int *next) const
{
    // The field is the code and one 0 byte, or two 0 bytes when there is no code.
    const int end = body.indexOf('\0');
    // A missing terminator or an overlong code puts next at the end. There is then no command, but
    // the level of -1 makes handle answer InvalidPassword first.
    if (end < 0 || end > 16) {
        *next = int(body.size());
        return -1;
    }
    if (end == 0) {
        *next = 2;
        return -1;  // no code opens no door
    }
    *next = end + 1;
    return accessLevel(body.left(end));
}

void SimUnit::note(const QString &text)
{
    // The log line carries the unit clock as HH:mm; the activity signal gets the bare text.
    m_logs.addEvent(m_clock.now().toString(QStringLiteral("HH:mm ")) + text);
    emit activity(text);
}

bool SimUnit::useStateFile(const QString &path, QString *error)
{
    // m_stateFile is set only after a successful load, so persist stays off when loading fails.
    // The immediate save writes the loaded memory back.
    if (!StateFile::load(path, m_memory, error))
        return false;
    m_channels.centre();
    m_stateFile = path;
    return StateFile::save(path, m_memory, error);
}

void SimUnit::persist()
{
    // Without a state file nothing is saved. A failed save is only reported, and the unit keeps
    // running.
    if (m_stateFile.isEmpty())
        return;
    QString error;
    if (!StateFile::save(m_stateFile, m_memory, &error))
        emit activity(QStringLiteral("memory not kept: ") + error);
}

// The base chassis plus the fitted expansions, capped by the variant: a stored 5 with a maximum of
// 3 gives 4 groups. Variants without the count byte have one group.
int SimUnit::groups() const
{
    const MemoryPlace &count = m_memory.variant().expansionCount;
    if (!count.exists())
        return 1;
    return 1 + std::min<int>(m_memory.byte(count), m_memory.variant().maxExpansions);
}

void SimUnit::elapse(double seconds, bool metersMove)
{
    // The clock always moves, the meters only when asked, and the alarms are judged over the same
    // span.
    m_clock.advance(seconds);
    if (metersMove)
        m_channels.advance(seconds);
    checkAlarms(seconds);
}

void SimUnit::checkAlarms(double seconds)
{
    // Channels are reported 1-based.
    for (const UnitAlarms::Entry &e : m_alarms.evaluate(m_memory, m_channels, groups(), seconds))
        note(QStringLiteral("alarm type %1 on channel %2").arg(e.type).arg(e.channel + 1));
}

void SimUnit::clearFaults()
{
    m_faults.clear();
    m_stopped = false;
}

void SimUnit::setTimePerRequest(double seconds, bool metersMove)
{
    // A value of 0 turns off per-request time, since handle only elapses for values above 0.
    m_requestSeconds = seconds;
    m_requestMovesMeters = metersMove;
}

void SimUnit::installFirmware(const QByteArray &flash, const QMap<int, quint8> &fuses)
{
    m_flash = flash;
    m_fuses = fuses;
    // The last two bytes of the image are taken as the version, so the image must hold at least
    // two bytes.
    const quint8 major = quint8(flash.at(flash.size() - 2));
    const quint8 minor = quint8(flash.at(flash.size() - 1));
    // If either byte reads 0xFF, the stored version is bumped instead: 2.05 becomes 2.06, and
    // 2.255 becomes 3.00.
    if (major != 0xFF && minor != 0xFF) {
        m_factory.firmwareMajor = major;
        m_factory.firmwareMinor = minor;
    } else if (++m_factory.firmwareMinor > 255) {
        m_factory.firmwareMinor = 0;
        m_factory.firmwareMajor = (m_factory.firmwareMajor + 1) % 256;
    }
    note(QStringLiteral("new firmware %1 installed").arg(QString::fromLatin1(firmwareText())));
}

void SimUnit::factoryReset()
{
    // The expansion count stored in memory survives a reset, so the fitted chassis stay as they
    // were rather than returning to the startup settings.
    FactorySettings settings = m_factory;
    if (m_memory.variant().expansionCount.exists())
        settings.expansions = m_memory.byte(m_memory.variant().expansionCount);
    FactoryImage::restore(m_memory, settings);
    persist();
    note(QStringLiteral("factory settings restored"));
}

void SimUnit::restart()
{
    // A restart lifts a Stop fault, opens every relay and clears the poll flags. The fault plan
    // itself is kept.
    m_stopped = false;
    m_channels.openAllRelays();
    m_logNow = false;
    m_memoryChanged = false;
    note(QStringLiteral("unit restarted"));
}

void SimUnit::noteMemoryChangedAtUnit(MemoryPlace::Memory memory, int address)
{
    m_memoryChanged = true;
    // Packs the address into 15 bits and sets the top bit for SEEPROM: SEEPROM 0x0123 gives
    // 0x8123. The next Korvo poll reports it.
    m_changedAddress = quint16((address & 0x7FFF) | (memory == MemoryPlace::SEEPROM ? 0x8000 : 0));
    persist();
}

void SimUnit::storeVoicePage(int page, const QByteArray &data)
{
    // Pages out of range are ignored, and data beyond one page is cut off.
    if (page < 0 || page >= VoicePages)
        return;
    m_voice.insert(page, data.left(VoicePageSize));
    note(QStringLiteral("sound page %1 recorded").arg(page));
}

// --- reading ------------------------------------------------------------------------------

QByteArray SimUnit::ping(const Request &, Answer &)
{
    return ok();
}

QByteArray SimUnit::firmwareVersion(const Request &, Answer &)
{
    return ok(firmwareText());
}

QByteArray SimUnit::firmwareText() const
{
    const UnitVariant &v = m_memory.variant();
    // The version bytes in memory win when the variant has them. The minor part always has two
    // digits, so 2 and 5 give "2.05".
    const int major = v.firmwareMajor.exists() ? m_memory.byte(v.firmwareMajor) : m_factory.firmwareMajor;
    const int minor = v.firmwareMinor.exists() ? m_memory.byte(v.firmwareMinor) : m_factory.firmwareMinor;
    QByteArray text = QByteArray::number(major) + '.' + QByteArray::number(minor).rightJustified(2, '0');
    // Non-Korvo units append a dot and the hardware identity shifted into the high nibble as a raw
    // byte, so identity 8 gives 0x80.
    if (!UnitKind::isKorvo(v.hardwareId))
        text += '.' + QByteArray(1, char(v.hardwareId << 4));
    return text;
}

QByteArray SimUnit::readMeters(const Request &r, Answer &)
{
    const int group = r.param(0);
    // Group 0 is the base chassis; a group past the fitted chassis is refused.
    if (group >= groups())
        return status(Status::InvalidData);
    return ok(pollText(group));
}

QByteArray SimUnit::pollText(int group)
{
    // Comma-joined fields: eight meters with two decimals, the temperature (non-Korvo only), the
    // LED byte, lower and raise relay bytes (plus a 0 byte on non-Korvo), the alarm counter, the
    // clock and a flag byte. Korvo adds the changed-address pair. Reading clears the log-now and
    // memory-changed flags, so each change shows in one poll only.
    QList<QByteArray> fields;
    for (int c = group * 8; c < group * 8 + 8; ++c)
        fields.append(QByteArray::number(m_channels.meter(c), 'f', 2));
    const bool korvo = UnitKind::isKorvo(m_memory.variant().hardwareId);
    if (!korvo)
        fields.append(temperatureText());
    fields.append(QByteArray(1, char(m_channels.ledByte(group))));
    QByteArray relays;
    relays.append(char(m_channels.lowerByte(group))).append(char(m_channels.raiseByte(group)));
    if (!korvo)
        relays.append('\0');
    fields.append(relays);
    fields.append(QByteArray(1, char(m_alarms.counter())));
    fields.append(m_clock.text());
    // Bit 0 means log now, bit 1 means hardware errors are logged, and bit 2 means memory was
    // changed at the unit (Korvo only).
    quint8 flags = 0;
    if (m_logNow)
        flags |= 0x01;
    if (m_logs.hasErrors())
        flags |= 0x02;
    if (m_memoryChanged && korvo)
        flags |= 0x04;
    fields.append(QByteArray(1, char(flags)));
    if (korvo) {
        const quint16 changed = m_memoryChanged ? m_changedAddress : 0;
        // The changed address travels high byte first, and is 0 when nothing changed.
        fields.append(QByteArray(1, char(changed >> 8)) + char(changed & 0xFF));
        m_memoryChanged = false;
    }
    m_logNow = false;
    return fields.join(',');
}

QByteArray SimUnit::temperatureText() const
{
    // Bit 0x40 of the temperature map selects Celsius. In Fahrenheit, 20 °C travels as 1000 + 36 +
    // 32 = 1068.0.
    const bool celsius = m_memory.byte(m_memory.variant().temperatureMap) & 0x40;
    // Fahrenheit readings travel with 1000 added, which is how the reader tells the scales apart.
    const float value = celsius ? m_temperatureC : 1000.0f + m_temperatureC * 9.0f / 5.0f + 32.0f;
    return QByteArray::number(value, 'f', 1);
}

QByteArray SimUnit::specialChannel(const Request &r, Answer &)
{
    switch (r.param(0)) {
    case SpecialSilence:
        return ok(QByteArray(1, m_silence ? '\1' : '\0'));
    case SpecialBoardRevision:
        // Only Korvo units answer the board revision; others fall through to InvalidData, as do
        // unknown special channels.
        if (!UnitKind::isKorvo(m_memory.variant().hardwareId))
            break;
        return ok(QByteArray(1, char(m_boardRevision)));
    case SpecialTemperature:
        return ok(temperatureText());
    default:
        break;
    }
    return status(Status::InvalidData);
}

QByteArray SimUnit::activeAlarms(const Request &r, Answer &)
{
    const int group = r.param(0);
    if (group >= groups())
        return status(Status::InvalidData);
    return ok(m_alarms.activeBitmaps(group));
}

QByteArray SimUnit::relayRestrictions(const Request &, Answer &)
{
    const MemoryPlace &p = m_memory.variant().relayRestrict;
    // The restriction bytes are returned raw, lower half first, as relayRefusal reads them.
    return ok(m_memory.read(p.memory, p.address, m_memory.variant().relayRestrictBytes));
}

QByteArray SimUnit::newStack(const Request &, Answer &)
{
    return ok(m_alarms.newStackText());
}

QByteArray SimUnit::savedStack(const Request &, Answer &)
{
    return ok(m_alarms.savedStackText());
}

QByteArray SimUnit::hardwareLog(const Request &, Answer &)
{
    return ok(m_logs.hardwareLogText());
}

QByteArray SimUnit::errorLog(const Request &, Answer &)
{
    return ok(m_logs.errorLogText());
}

// --- memory -------------------------------------------------------------------------------

QByteArray SimUnit::seepromRead(const Request &r, Answer &)
{
    return readMemory(MemoryPlace::SEEPROM, r);
}

QByteArray SimUnit::eepromRead(const Request &r, Answer &)
{
    return readMemory(MemoryPlace::EEPROM, r);
}

QByteArray SimUnit::seepromWrite(const Request &r, Answer &)
{
    return writeMemory(MemoryPlace::SEEPROM, r);
}

QByteArray SimUnit::eepromWrite(const Request &r, Answer &)
{
    return writeMemory(MemoryPlace::EEPROM, r);
}

// Ranges overlap when each starts before the other ends. The Master record is the fourth 17-byte
// record at +51, and telephone codes are five 11-byte records. A 2-byte range at codes + 50
// touches the end of level 2 and the start of Master, so it sets *masterTouched.
bool SimUnit::touchesCodes(MemoryPlace::Memory memory, int address, int length, int *masterTouched) const
{
    const UnitVariant &v = m_memory.variant();
    const auto overlaps = [&](const MemoryPlace &p, int size) {
        return p.memory == memory && address < p.address + size && p.address < address + length;
    };
    *masterTouched = overlaps({v.computerCodes.memory, v.computerCodes.address + 3 * 17}, 17);
    return overlaps(v.computerCodes, 4 * 17) || (v.telephoneCodes.exists() && overlaps(v.telephoneCodes, 5 * 11));
}

bool SimUnit::codeRecordsValid(MemoryPlace::Memory memory, int address, const QByteArray &data) const
{
    namespace F = AccessCodeFormat;
    const UnitVariant &v = m_memory.variant();
    // The records as the write would leave them.
    const auto after = [&](const MemoryPlace &area, int size) {
        QByteArray bytes = m_memory.read(area.memory, area.address, size);
        for (int i = 0; i < data.size(); ++i) {
            const int at = address + i - area.address;
            if (area.memory == memory && at >= 0 && at < size)
                bytes[at] = data.at(i);
        }
        return bytes;
    };
    // Only the records the write reaches are judged: the others are the unit's own business.
    const auto touched = [&](const MemoryPlace &area, int index, int size) {
        const int start = area.address + index * size;
        return area.memory == memory && address < start + size && start < address + int(data.size());
    };
    const QByteArray computer = after(v.computerCodes, F::ComputerCodes * F::ComputerRecordSize);
    for (int level = 0; level < F::ComputerCodes; ++level) {
        if (!touched(v.computerCodes, level, F::ComputerRecordSize))
            continue;
        const QByteArray record = computer.mid(level * F::ComputerRecordSize, F::ComputerRecordSize);
        const int length = quint8(record.at(0));
        // Without a Master code nobody could ever change a code again.
        if (length > F::MaxComputerCharacters || (length == 0 && level == F::MasterComputerCode)
            || record.mid(1, length).contains('\0'))
            return false;
    }
    if (!v.telephoneCodes.exists())
        return true;
    const QByteArray telephone = after(v.telephoneCodes, F::TelephoneCodes * F::TelephoneRecordSize);
    for (int i = 0; i < F::TelephoneCodes; ++i) {
        if (!touched(v.telephoneCodes, i, F::TelephoneRecordSize))
            continue;
        const QByteArray record = telephone.mid(i * F::TelephoneRecordSize, F::TelephoneRecordSize);
        const quint8 head = quint8(record.at(0));
        // One head byte holds both the digit count and the level, split by the format's mask and
        // shift.
        const int length = head & F::TelephoneLengthMask;
        const int level = (head >> F::TelephoneLevelShift) & F::TelephoneLevelMask;
        if (length > F::MaxTelephoneDigits || level > F::TelephoneMasterLevel)
            return false;
        for (int k = 1; k <= length; ++k) {
            // Each digit byte must not exceed the star key value.
            if (quint8(record.at(k)) > F::TelephoneStarKey)
                return false;
        }
    }
    return true;
}

QByteArray SimUnit::readMemory(MemoryPlace::Memory memory, const Request &r)
{
    const int length = r.param(0);
    const int address = r.param(1) + 256 * r.param(2);
    int master = 0;
    // Access codes are read back only by those who may change them.
    if (touchesCodes(memory, address, length, &master) && r.level < 2)
        return status(Status::AccessLevel);
    const QByteArray data = m_memory.read(memory, address, length);
    // A zero length, or a range the memory cannot read, answers InvalidData.
    if (length == 0 || data.isEmpty())
        return status(Status::InvalidData);
    return ok(data);
}

QByteArray SimUnit::writeMemory(MemoryPlace::Memory memory, const Request &r)
{
    const int length = r.param(0);
    const int address = r.param(1) + 256 * r.param(2);
    const QByteArray data = r.params.mid(3);
    // The length byte must match the data exactly: fewer bytes answer TooFewParameters, more
    // answer InvalidData.
    if (data.size() < length)
        return status(Status::TooFewParameters);
    if (length == 0 || data.size() > length)
        return status(Status::InvalidData);
    int master = 0;
    // Only the Master level may change the Master code, so nobody below can lock it out.
    if (touchesCodes(memory, address, length, &master)) {
        if (master && r.level < 3)
            return status(Status::AccessLevel);
        // The records are judged as the write would leave them, so a write that empties the Master
        // code is refused.
        if (!codeRecordsValid(memory, address, data))
            return status(Status::InvalidData);
    }
    if (!m_memory.write(memory, address, data))
        return status(Status::InvalidData);
    persist();
    // Each accepted write is logged with its memory, address and length.
    m_writeLog.append({memory, address, length});
    note(QStringLiteral("%1 %2 bytes written at %3")
             .arg(memory == MemoryPlace::EEPROM ? QStringLiteral("EEPROM") : QStringLiteral("SEEPROM"))
             .arg(length)
             .arg(address));
    return ok();
}

// --- relays and X10 -----------------------------------------------------------------------

bool SimUnit::relayPresent(int channel) const
{
    // A relay must exist on the variant and sit in a fitted group.
    return channel < m_memory.variant().relays && channel < groups() * 8;
}

// An empty result means the operation may go ahead. A non-zero local-mode byte refuses every
// level. Only Controllers are subject to the restriction bits; Administrators and Master pass.
QByteArray SimUnit::relayRefusal(const Request &r, int channel, bool raiseSide) const
{
    const UnitVariant &v = m_memory.variant();
    if (v.localMode.exists() && m_memory.byte(v.localMode) != 0)
        return status(Status::AccessLevel);
    if (r.level != 1)
        return {};
    // Controllers can be barred from single relays: lower sides first, then raise sides.
    const int half = v.relayRestrictBytes / 2;
    // Without a raise half, raise sides are never restricted.
    if (raiseSide && half == 0)
        return {};
    const int offset = raiseSide ? half : 0;
    if ((m_memory.byte(v.relayRestrict, offset + channel / 8) >> (channel % 8)) & 1)
        return status(Status::AccessLevel);
    return {};
}

QByteArray SimUnit::momentaryRelay(const Request &r, Answer &)
{
    const int channel = r.param(0);
    const int action = r.param(1);
    const bool raiseSide = r.command == RaiseRelay;
    const bool lowerOnly = !UnitKind::isKorvo(m_memory.variant().hardwareId);
    // Non-Korvo units have no raise side, and the action must be pressed or released.
    if (!relayPresent(channel) || (raiseSide && lowerOnly) || (action != RelayPressed && action != RelayReleased))
        return status(Status::InvalidData);
    if (const QByteArray refusal = relayRefusal(r, channel, raiseSide); !refusal.isEmpty())
        return refusal;
    const bool closed = action == RelayPressed;
    raiseSide ? m_channels.setRaise(channel, closed) : m_channels.setLower(channel, closed);
    note(QStringLiteral("relay %1 %2 %3")
             .arg(channel + 1)
             .arg(raiseSide ? QStringLiteral("raise") : QStringLiteral("lower"))
             .arg(closed ? QStringLiteral("pressed") : QStringLiteral("released")));
    return ok();
}

QByteArray SimUnit::latchedRelay(const Request &r, Answer &)
{
    const int channel = r.param(0);
    const int side = r.param(1);
    const bool lowerOnly = !UnitKind::isKorvo(m_memory.variant().hardwareId);
    // Side 0 is the lower relay and side 1 the raise relay, which only Korvo units have. The
    // channel must also be able to latch.
    if (!relayPresent(channel) || !m_memory.variant().latchCapable(channel) || side > 1 || (side == 1 && lowerOnly))
        return status(Status::InvalidData);
    const bool raiseSide = side == 1;
    if (const QByteArray refusal = relayRefusal(r, channel, raiseSide); !refusal.isEmpty())
        return refusal;
    const bool closed = r.command == CloseLatchedRelay;
    raiseSide ? m_channels.setRaise(channel, closed) : m_channels.setLower(channel, closed);
    note(QStringLiteral("relay %1 %2 latched %3")
             .arg(channel + 1)
             .arg(raiseSide ? QStringLiteral("raise") : QStringLiteral("lower"))
             .arg(closed ? QStringLiteral("closed") : QStringLiteral("open")));
    return ok();
}

QByteArray SimUnit::x10(const Request &r, Answer &)
{
    if (!UnitKind::isKorvo(m_memory.variant().hardwareId))
        return status(Status::InvalidCommand);
    const int house = r.param(0);
    const int unit = r.param(1);
    static const char *const functions[] = {"on", "off", "dim", "bright"};
    const int function = r.param(2);
    if (function > 3)
        return status(Status::InvalidData);
    // House codes 'A' to 'P' are shown as letters, other values as numbers, and units as 1-based.
    // House 'C', unit 4 and function 2 give "C5 dim".
    const QString operation = QStringLiteral("%1%2 %3")
                                  .arg(house >= 'A' && house <= 'P' ? QString(QChar(house)) : QString::number(house))
                                  .arg(unit + 1)
                                  .arg(QLatin1String(functions[function]));
    m_x10.append(operation);
    note(QStringLiteral("X10 ") + operation);
    return ok();
}

// --- alarms -------------------------------------------------------------------------------

QByteArray SimUnit::alarmIndexOp(const Request &r, Answer &)
{
    const int index = r.param(0);
    bool done = false;
    // One handler serves three table entries and picks the alarm operation by the command byte. An
    // index the stacks reject answers InvalidData.
    if (r.command == MoveAlarmToSaved)
        done = m_alarms.moveToSaved(index);
    else if (r.command == DeleteNewAlarm)
        done = m_alarms.deleteNew(index);
    else
        done = m_alarms.deleteSaved(index);
    return done ? ok() : status(Status::InvalidData);
}

QByteArray SimUnit::acknowledgeAll(const Request &, Answer &)
{
    m_alarms.acknowledgeAll();
    note(QStringLiteral("alarms acknowledged"));
    return ok();
}

QByteArray SimUnit::deleteAll(const Request &, Answer &)
{
    m_alarms.deleteAll();
    note(QStringLiteral("alarms deleted"));
    return ok();
}

// --- unit control -------------------------------------------------------------------------

QByteArray SimUnit::redetect(const Request &, Answer &)
{
    note(QStringLiteral("expansion chassis detected: %1").arg(groups() - 1));
    return ok();
}

QByteArray SimUnit::reboot(const Request &, Answer &a)
{
    // Only marks the answer; the reboot happens through whoever acts on Answer::then after the Ok
    // has been sent.
    a.then = Answer::Then::Reboot;
    return ok();
}

QByteArray SimUnit::factory(const Request &, Answer &a)
{
    a.then = Answer::Then::FactoryReset;
    return ok();
}

QByteArray SimUnit::resetModules(const Request &, Answer &)
{
    note(QStringLiteral("voice and web modules reset"));
    return ok();
}

QByteArray SimUnit::clearErrorLog(const Request &, Answer &)
{
    m_logs.clearErrors();
    return ok();
}

QByteArray SimUnit::enterLoader(const Request &, Answer &a)
{
    a.then = Answer::Then::EnterLoader;
    return ok();
}

QByteArray SimUnit::setTime(const Request &r, Answer &)
{
    // The three parameters go to the clock in reverse order, and a value the clock rejects answers
    // InvalidData.
    if (!m_clock.setTime(r.param(2), r.param(1), r.param(0)))
        return status(Status::InvalidData);
    note(QStringLiteral("clock set"));
    return ok();
}

QByteArray SimUnit::setDate(const Request &r, Answer &)
{
    if (!m_clock.setDate(r.param(0), r.param(1), r.param(2)))
        return status(Status::InvalidData);
    note(QStringLiteral("date set"));
    return ok();
}

QByteArray SimUnit::configureMeter(const Request &r, Answer &)
{
    const UnitVariant &v = m_memory.variant();
    const int channel = r.param(0);
    const int mode = r.param(1);
    if (channel >= v.channels || channel >= groups() * 8)
        return status(Status::InvalidData);
    // Direct mode takes exactly a channel, the mode and a unit index from 0 to 9.
    if (mode == 0) {
        if (r.params.size() != 3 || r.param(2) > 9)
            return status(Status::InvalidData);
        m_memory.setByte(v.meterMode, channel, 0);
        m_memory.setByte(v.meterUnitIndex, channel, r.param(2));
        persist();
        note(QStringLiteral("meter %1 calibrated direct").arg(channel + 1));
        return ok();
    }
    if (mode != 1 && mode != 3 && mode != 4 && mode != 5)
        return status(Status::InvalidData);
    // Mode 5 carries its unit index before the number and the reference channel after it.
    const int textStart = mode == 5 ? 3 : 2;
    // Other modes carry the number as text ended by a carriage return and followed by exactly one
    // byte. For mode 1, the parameters channel, 1, "12.5", CR and 3 give the text "12.5" and unit
    // index 3.
    const int end = int(r.params.indexOf('\r', textStart));
    // A missing carriage return, or nothing after it, answers TooFewParameters; more than one byte
    // after it answers InvalidData.
    if (end < 0 || end + 1 >= r.params.size())
        return status(Status::TooFewParameters);
    if (end + 2 != r.params.size())
        return status(Status::InvalidData);
    const QByteArray text = r.params.mid(textStart, end - textStart);
    const int unitIndex = mode == 5 ? r.param(2) : r.param(end + 1);
    const int reference = mode == 5 ? r.param(end + 1) : 0;
    if (!isUnitNumber(text) || unitIndex > 9 || reference >= v.channels)
        return status(Status::InvalidData);

    const float sample = text.toFloat();
    const float scalar = m_memory.unitFloat(v.meterScalar, channel);
    // The raw input is recovered through the present scalar. A meter at 50 with scalar 2 has raw
    // 25, so a sample of 12.5 stores scalar 0.5. With a zero scalar or raw input the scalar stays,
    // but the meter still shows the sample.
    const float raw = scalar != 0.0f ? m_channels.meter(channel) / scalar : 0.0f;
    // The unit derives the scaler that makes the present input read the sample.
    if (raw != 0.0f)
        m_memory.setUnitFloat(v.meterScalar, channel, sample / raw);
    m_channels.setMeter(channel, sample);
    m_channels.releaseMeter(channel);
    m_memory.setByte(v.meterMode, channel, quint8(mode));
    m_memory.setByte(v.meterUnitIndex, channel, quint8(unitIndex));
    if (mode == 5)
        m_memory.setByte(v.meterMultChannel, channel, quint8(reference));
    persist();
    note(QStringLiteral("meter %1 calibrated to %2").arg(channel + 1).arg(QString::fromLatin1(text)));
    return ok();
}

// --- voice --------------------------------------------------------------------------------

QByteArray SimUnit::playAudio(const Request &r, Answer &)
{
    // The page number is taken from parameters 3 and 4, high byte first.
    const int page = r.param(3) * 256 + r.param(4);
    if (page >= VoicePages)
        return status(Status::InvalidData);
    m_played.append(page);
    note(QStringLiteral("playing sound page %1").arg(page));
    return ok();
}

// Only checks the header and asks the line to collect length bytes for the page. The data arrives
// later through storeVoicePage.
QByteArray SimUnit::writeVoice(const Request &r, Answer &a)
{
    const int length = r.param(0) * 256 + r.param(1);
    const int page = r.param(2) * 256 + r.param(3);
    if (length == 0 || length > VoicePageSize || page >= VoicePages)
        return status(Status::InvalidData);
    a.then = Answer::Then::ReceiveVoice;
    a.voiceLength = length;
    a.voicePage = page;
    return ok();
}
