// The site's command queue and the handling of each kind of queued record.

#include "CommandExecutor.h"

#include "Dialogs.h"
#include "DownloadedData.h"
#include "EEPromImage.h"
#include "ErrorTrap.h"
#include "KorvoCommands.h"
#include "MemoryVariant.h"
#include "MeterCommand.h"
#include "Program.h"
#include "Site.h"
#include "SiteExchange.h"
#include "TransferScope.h"
#include "UnitMemoryMap.h"
#include "modBinaryUtils.h"
#include "modWait.h"

#include <QSaveFile>
#include <algorithm>
#include <limits>

namespace {

// A web server connection carries only polls and the three alarm stack records; `addCommand`
// refuses every other type.
bool webServerAccepts(qint32 type)
{
    return type == QueuedCommand::Poll || type == QueuedCommand::ReadNewAlarms
           || type == QueuedCommand::MoveAlarmToSaved || type == QueuedCommand::AcknowledgeAllAlarms;
}

// An empty payload reads as 0, which is group 0 for a poll and channel 0 for a relay.
quint8 firstByte(const QByteArray &data)
{
    return data.isEmpty() ? 0 : quint8(data.at(0));
}

// Downloaded memory: exactly `length` bytes, missing ones read as 0xFF.
QByteArray toLength(const QByteArray &answer, int length)
{
    // The answer is cut or padded to the requested length. A 4-byte read that gets 2 bytes back
    // becomes those 2 plus two 0xFF.
    QByteArray bytes = answer.left(length);
    if (bytes.size() < length)
        bytes.append(QByteArray(length - bytes.size(), char(0xFF)));
    return bytes;
}


// The item that starts at the address, else the one whose bytes hold it.
std::optional<MemoryItem> itemHolding(const UnitMemoryMap &map, int address)
{
    // An exact start address wins. Otherwise the first item, in map order, whose range covers the
    // address is used; items of length 0 or less never match.
    if (auto item = map.itemAt(address))
        return item;
    for (const MemoryItem &item : map.items()) {
        if (item.length > 0 && address >= item.address && address < item.address + item.length)
            return item;
    }
    return std::nullopt;
}

// Tests the span from the lowest item start to the highest item end, so gaps between items count
// as inside. With no item of positive length, `low` stays at the `int` maximum and the result is
// false.
bool insideItems(const UnitMemoryMap &map, int address)
{
    int low = std::numeric_limits<int>::max();
    int high = 0;
    for (const MemoryItem &item : map.items()) {
        if (item.length <= 0)
            continue;
        low = std::min(low, item.address);
        high = std::max(high, item.address + item.length);
    }
    return address >= low && address < high;
}

} // namespace

// The timeout is connected with the site as context object, so the connection ends when the site
// is destroyed.
CommandExecutor::CommandExecutor(Site &site, Program &program) : m_site(site), m_program(program)
{
    m_tmrCommands.setInterval(Site::CommandTickMs);
    QObject::connect(&m_tmrCommands, &QTimer::timeout, &site, [this] { commandTick(); });
}

bool CommandExecutor::addCommand(const QueuedCommand &record)
{
    // The web server check comes before the connection check, so an unsupported record on a web
    // server site gets that message even while disconnected.
    if (m_site.connectionType() == Site::ConnWebServer && !webServerAccepts(record.cmdType)) {
        m_site.log(QStringLiteral("Webserver communication doesn't support such action or part of it.  Please connect via "
                           "serial link for full control."));
        return false;
    }
    const ConnectionState state = m_site.connectionState();
    const bool leaving = state == ConnectionState::Disconnecting || state == ConnectionState::Disconnected;
    if (leaving || !m_site.IsConnected()) {
        m_site.log(QStringLiteral("Site not connected or in the process of disconnecting.  Command ignored."));
        return false;
    }
    // The timer is started as well as the immediate run, so a record held back on the first try is
    // retried on each tick.
    m_queue.push(record);
    m_tmrCommands.start();
    runSoon();
    return true;
}

void CommandExecutor::runSoon()
{
    // A record need not wait for the next tick: it runs as soon as the event loop is free. The
    // tick stays for records held back by a running exchange or the program-wide hold.
    QTimer::singleShot(0, &m_site, [this] { commandTick(); });
}

void CommandExecutor::commandTick()
{
    // The checks run in order. A stop ends the timer. Busy, hold, popup and unwinding only skip
    // this tick and leave the timer running to retry. An empty queue ends the timer.
    if (m_stopCommands || m_site.stopped()) {
        m_tmrCommands.stop();
        return;
    }
    if (m_site.IsBusy() || m_program.globalHold || m_program.PopupMenuShowing || modWait::unwinding())
        return;
    if (m_queue.isEmpty()) {
        m_tmrCommands.stop();
        return;
    }
    if (!m_site.IsConnected()) {
        m_tmrCommands.stop();
        m_queue.clear();
        // The line went away under a connected site, as in the poll timer.
        if (m_site.connectionState() == ConnectionState::Connected)
            m_site.connection().connectionDropped();
        return;
    }
    // A record is taken only after every check has passed, so a held-back record stays at the
    // front of the queue. `finished` stays true unless `handleRecord` returns false, as an
    // in-range poll does.
    const QueuedCommand record = m_queue.pop();
    bool finished = true;
    ErrorTrap::guard(m_program, [&] { finished = handleRecord(record); });
    if (finished)
        finishRecord(record);
}

// Reached either at once from `commandTick` or later from a poll's answer callback. In both cases
// the next record is started from here.
void CommandExecutor::finishRecord(const QueuedCommand &record)
{
    // A site stopped while the record waited for its answer does nothing more with it.
    if (m_site.stopped())
        return;
    afterRecord(record);
    if (!m_queue.isEmpty())
        runSoon();
}

void CommandExecutor::afterRecord(const QueuedCommand &record)
{
    ErrorTrap::guard(m_program, [&] {
        // 255 asks for a rebuild of the whole display.
        if (record.purpose == QueuedCommand::Purpose::RefreshPanel)
            emit m_site.displayRebuildRequested(255);
        // The record's address is looked up in the EEPROM map. The new IP is logged only for a
        // non-poll record at a nonzero address that is the `WebServer` item.
        const auto webServer = UnitMemoryMap::eeprom(m_site.GetHWID()).itemAt(record.addressValue());
        if (record.cmdType != QueuedCommand::Poll && record.addressValue() != 0 && webServer
            && webServer->id == ItemId::WebServer) {
            const auto &ip = m_site.eeprom().WebServerIP;
            m_site.log(QStringLiteral("Webserver obtained a new IP: %1.%2.%3.%4").arg(ip[0]).arg(ip[1]).arg(ip[2]).arg(ip[3]));
        }
    });
}

bool CommandExecutor::handleRecord(const QueuedCommand &r)
{
    using Q = QueuedCommand;
    // The access level is read once per record and passed to every unit command the record sends.
    const int level = m_site.accessLevel();
    switch (r.cmdType) {
    case Q::Poll: {
        // A group above `CurExpanNum` is not polled. For example, with `CurExpanNum` 2 only groups
        // 0 to 2 are polled, and group 3 just schedules the next poll and finishes at once.
        const quint8 group = firstByte(r.data);
        if (group > m_site.CurExpanNum()) {
            m_site.poller().scheduleNextPoll();
            break;
        }
        // Sites on other lines go on polling while this one waits for its answer, and none of
        // them waits on the stack for another; the site's busy flag keeps its own requests apart.
        m_site.poller().pollGroup(level, group, [this, r, level, group] {
            m_site.alarms().readActiveAlarms(level, group, [this, r] {
                m_site.poller().scheduleNextPoll();
                finishRecord(r);
            });
        });
        return false;
    }
    case Q::ClockCheck:
        m_site.poller().clockCheck();
        break;
    case Q::SetTime:
    case Q::SetDate: {
        const bool time = r.cmdType == Q::SetTime;
        // The result code from `validateResponse` goes into the audit entry, whether or not the
        // unit accepted the command.
        const quint8 code = m_site.validateResponse(
            m_site.cmdKorvo(level, time ? KorvoCmd::SetTime : KorvoCmd::SetDate, r.data),
            time ? QStringLiteral("set time") : QStringLiteral("set date"));
        // Time: second, minute, hour; date: day, month, year of the century.
        const auto part = [&r](int i) {
            return QStringLiteral("%1").arg(i < r.data.size() ? quint8(r.data.at(i)) : 0, 2, 10, QLatin1Char('0'));
        };
        m_site.audit(time ? QStringLiteral("Clock set time") : QStringLiteral("Clock set date"),
                     time ? part(2) + QLatin1Char(':') + part(1) + QLatin1Char(':') + part(0)
                          : QStringLiteral("20") + part(2) + QLatin1Char('-') + part(1) + QLatin1Char('-') + part(0),
                     AuditEntry::unitAnswer(code));
        break;
    }
    case Q::RaiseRelay:
    case Q::LowerRelay:
    case Q::OpenLatchedRelay:
    case Q::CloseLatchedRelay:
        handleRelayRecord(r);
        break;
    case Q::ConfigureMeter:
        // The record's tag carries the sample value text that is checked and audited.
        configureMeter(r.data, r.tag);
        break;
    case Q::Stop:
        // Only the flag is set here; the next tick sees it and stops the timer.
        m_stopCommands = true;
        break;
    case Q::EEPROMWrite: {
        const bool written = m_site.EEPROMWrite(level, quint8(r.lengthValue()), r.address, r.data);
        // The site is told of every write with its success, and the tag lets the asker match the
        // answer.
        emit m_site.memoryWritten(r.cmdType, r.addressValue(), written, r.tag);
        break;
    }
    case Q::EEPROMRead:
        // Reads are padded to the requested length before they are stored, so a short answer never
        // shifts later items.
        storeDownloadedItem(r, toLength(m_site.EEPROMRead(level, quint8(r.lengthValue()), r.address), r.lengthValue()));
        break;
    case Q::SEEPROMWrite: {
        const bool written = m_site.SEEPROMWrite(level, quint8(r.lengthValue()), r.address, r.data);
        emit m_site.memoryWritten(r.cmdType, r.addressValue(), written, r.tag);
        break;
    }
    case Q::SEEPROMRead:
        storeDownloadedItem(r, toLength(m_site.SEEPROMRead(level, quint8(r.lengthValue()), r.address), r.lengthValue()));
        break;
    case Q::ClearHardwareErrorLog:
        m_site.validateResponse(m_site.cmdKorvo(level, KorvoCmd::ClearHardwareErrorLog), QStringLiteral("clear hardware error log"));
        m_site.log(QStringLiteral("Error log cleared"));
        break;
    case Q::HardwareErrorLog:
        handleHardwareErrorLog(r);
        break;
    case Q::X10: {
        // The unit travels counted from 0; people count the units from 1, as the X10 window shows them.
        const QString context = QStringLiteral("X10 operation of unit %1").arg(r.data.size() > 1 ? int(quint8(r.data[1])) + 1 : 0);
        const quint8 code = m_site.validateResponse(m_site.cmdKorvo(level, KorvoCmd::X10Operation, r.data), context);
        m_site.audit(QStringLiteral("X10"),
                     context + QStringLiteral(", data ") + QString::fromLatin1(r.data.toHex(' ')),
                     AuditEntry::unitAnswer(code));
        modWait::Wait(100);
        bool isUnit = false;
        // Only a numeric tag is answered through `x10Answered`; any other tag gets no signal.
        const int unit = r.tag.toInt(&isUnit);
        if (isUnit)
            emit m_site.x10Answered(unit, code);
        break;
    }
    case Q::ResetModules:
        if (m_site.validateResponse(m_site.cmdKorvo(level, KorvoCmd::ResetModules), QStringLiteral("reset voice and web modules"))
            == KorvoCmd::Result::Success)
            m_site.log(QStringLiteral("Modules restarted successfully."));
        break;
    case Q::HardwareLog:
        handleLogDownload(KorvoCmd::DownloadHardwareLog, QStringLiteral("download hardware log"), m_site.record().Logs.HWLogFile,
                          QStringLiteral("Hardware log downloaded"), QStringLiteral("Hardware log is empty."));
        break;
    case Q::WebServerIP: {
        // The first four bytes are the IP and a fifth is the server status. Because of the
        // padding, missing bytes read as 255.
        const QByteArray ip = toLength(m_site.EEPROMRead(level, quint8(r.lengthValue()), r.address), r.lengthValue());
        EEPromImage &image = m_site.eeprom();
        for (int i = 0; i < 4 && i < ip.size(); ++i)
            image.WebServerIP[size_t(i)] = quint8(ip.at(i));
        if (ip.size() > 4)
            image.WebServerStat = quint8(ip.at(4));
        m_site.log(QStringLiteral("Current Web Server IP: %1.%2.%3.%4")
                .arg(image.WebServerIP[0])
                .arg(image.WebServerIP[1])
                .arg(image.WebServerIP[2])
                .arg(image.WebServerIP[3]));
        break;
    }
    case Q::Reboot:
        m_program.dialogs().message(QStringLiteral("Unit will be unresponsive while it is rebooting.  Connection will "
                                                   "reestablish automatically.  Please reconnect manually if connection "
                                                   "times out."),
                                    m_site.siteLabel(), Dialogs::Icon::Information);
        // The notice is shown before the reboot command is sent.
        m_site.audit(QStringLiteral("Reboot"), QString(),
                     AuditEntry::unitAnswer(SiteExchange::resultCode(m_site.cmdKorvo(level, KorvoCmd::Reboot))));
        break;
    case Q::FactoryReset: {
        m_site.audit(QStringLiteral("Factory reset"), QString(),
                     AuditEntry::unitAnswer(SiteExchange::resultCode(m_site.cmdKorvo(level, KorvoCmd::FactoryReset))));
        QString text;
        // Only over a serial line is the local baud rate set to 38400 and the connection
        // parameters re-applied.
        if (m_site.connectionType() == Site::ConnSerial) {
            m_site.record().Ser.BaudRate = QStringLiteral("38400");
            m_site.SetConnectionParams();
            text = QStringLiteral("Local baud rate for the serial connection has been automatically set to 38400.\r\n\r\n");
        }
        text += QStringLiteral("Unit will be unresponsive while it is resetting to factory settings.  Please reconnect "
                               "manually if connection times out.\r\n\r\nIf you are using any external device (modem, "
                               "adapter, etc) to establish a serial link with the unit, please make sure to set the baud "
                               "rate to 38400 (default baud rate).");
        m_program.dialogs().message(text, m_site.siteLabel(), Dialogs::Icon::Information);
        break;
    }
    case Q::RedetectExpansions:
        if (m_site.validateResponse(m_site.cmdKorvo(level, KorvoCmd::RedetectExpansions), QStringLiteral("redetect QD8s"))
            == KorvoCmd::Result::Success) {
            m_site.log(QStringLiteral("Please wait while detecting QD8s..."));
            // After the unit accepts, the connection waits 2 s and then reconnects, so the site
            // reads the expansions again. If the unit refuses, nothing more happens.
            modWait::Wait(2000);
            m_site.Disconnect();
            m_site.Connect();
        }
        break;
    case Q::SpecialChannel:
        handleSpecialChannel(r);
        break;
    // All other record types go to the site's alarm handling.
    default: // the alarm stack records; markers do nothing
        m_site.alarms().handleRecord(r);
        break;
    }
    return true;
}

void CommandExecutor::configureMeter(const QByteArray &data, const QString &valueText)
{
    const auto params = MeterCommand::parameters(data, valueText);
    // Parameters that do not check out give a message, and nothing is sent to the unit.
    if (!params) {
        m_program.dialogs().message(QStringLiteral("Invalid Status Value."), m_site.siteLabel(), Dialogs::Icon::Critical);
        return;
    }
    // The meter number is shown counted from 1.
    const QString context = QStringLiteral("configure meter %1").arg(quint8(data.at(0)) + 1);
    const quint8 code = m_site.validateResponse(
        m_site.cmdKorvo(m_site.accessLevel(), KorvoCmd::ConfigureMeter, *params), context);
    m_site.audit(QStringLiteral("Calibration"),
                 valueText.isEmpty() ? context : context + QStringLiteral(", sample ") + valueText,
                 AuditEntry::unitAnswer(code));
}

void CommandExecutor::handleRelayRecord(const QueuedCommand &r)
{
    using Q = QueuedCommand;
    // Maps each of the four relay record types to its unit command and context text. Only those
    // four types reach this function.
    static const QHash<qint32, std::pair<quint8, const char *>> commands = {
        {Q::RaiseRelay, {KorvoCmd::RaiseRelay, "raise relay chan "}},
        {Q::LowerRelay, {KorvoCmd::LowerRelay, "lower relay chan "}},
        {Q::OpenLatchedRelay, {KorvoCmd::OpenLatchedRelay, "open latched relay chan "}},
        {Q::CloseLatchedRelay, {KorvoCmd::CloseLatchedRelay, "close latched relay chan "}},
    };
    const auto [command, context] = commands.value(r.cmdType);
    const quint8 channel = firstByte(r.data);
    const quint8 code = m_site.validateResponse(m_site.cmdKorvo(m_site.accessLevel(), command, r.data),
                                         QString::fromLatin1(context) + QString::number(channel + 1));
    emit m_site.relayAnswered(channel, code, r.tag);
    // After a refused command, EEPROM byte 9 is read. A nonzero byte means the unit is in local
    // mode.
    if (code != KorvoCmd::Result::Success) {
        // A unit in local mode refuses remote relay commands; byte 9 of its EEPROM says so.
        const QByteArray mode = m_site.EEPROMRead(m_site.accessLevel(), 1, Site::addressBytes(9));
        if (!mode.isEmpty() && mode.at(0) != 0)
            m_site.log(QStringLiteral("Unit is in Local Mode, please switch to Remote Mode"));
    }
    // The relay's own group is polled next, so its new state shows at once.
    m_site.poller().pollGroupNext(quint8(channel / 8));
}

void CommandExecutor::handleSpecialChannel(const QueuedCommand &r)
{
    const quint8 channel = firstByte(r.data);
    // The request is the one channel byte. The data shown are the answer bytes after its first.
    const QByteArray answer = m_site.cmdKorvo(m_site.accessLevel(), KorvoCmd::ReadSpecialChannel, QByteArray(1, char(channel)));
    if (m_site.validateResponse(answer, QStringLiteral("read spc ch %1").arg(channel)) != KorvoCmd::Result::Success)
        return;
    const QByteArray data = answer.mid(1);
    if (channel == KorvoCmd::SpecialTemperature) {
        m_site.poller().showTemperature(data);
    } else if (channel == KorvoCmd::SpecialSilence && data.size() == 1) {
        m_site.poller().showSilence(data.at(0) != 0);
    }
}

void CommandExecutor::handleLogDownload(quint8 command, const QString &context, const QString &file, const QString &downloaded,
                             const QString &empty)
{
    const QByteArray answer = m_site.cmdKorvo(m_site.accessLevel(), command);
    // The empty message is logged for a refused answer, an answer of just its first byte, or a
    // site with no log file set.
    if (m_site.validateResponse(answer, context) != KorvoCmd::Result::Success || answer.size() <= 1 || file.isEmpty()) {
        m_site.log(empty);
        return;
    }
    // `QSaveFile` writes to a temporary file that `commit` puts in place, so a failed open, write
    // or commit leaves any earlier log as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(answer.mid(1) + "\n") < 0 || !out.commit()) {
        m_site.log(QStringLiteral("Unable to write ") + file);
        return;
    }
    m_site.log(downloaded);
    m_program.dialogs().openWithDefaultProgram(file);
}

void CommandExecutor::handleHardwareErrorLog(const QueuedCommand &r)
{
    if (r.purpose == QueuedCommand::Purpose::OpenErrorLog) {
        handleLogDownload(KorvoCmd::DownloadHardwareErrorLog, QStringLiteral("download hardware error log"),
                          m_site.record().Logs.HWErrLogFile, QStringLiteral("Error log downloaded"),
                          QStringLiteral("Error log is empty"));
        return;
    }
    // The counter rises only for save records, because the `||` skips it for other purposes. Once
    // it passes `HardwareErrorLogSaves`, save records do nothing.
    if (r.purpose != QueuedCommand::Purpose::SaveErrorLog || ++m_errorLogSaves > Site::HardwareErrorLogSaves)
        return;
    const QByteArray answer = m_site.cmdKorvo(m_site.accessLevel(), KorvoCmd::DownloadHardwareErrorLog);
    if (m_site.validateResponse(answer, QStringLiteral("download hardware error log")) != KorvoCmd::Result::Success
        || answer.size() <= 1)
        return;
    const QString text = QStringLiteral("Downloaded HW error log [") + QString::fromLatin1(answer.mid(1)) + QStringLiteral(" ]");
    m_program.WriteErrorLog(text);
    m_program.PrintMsg(QString(), text);
    // After the log is saved, the unit's error log is cleared through the queue.
    addCommand(QueuedCommand::of(QueuedCommand::ClearHardwareErrorLog));
}


void CommandExecutor::ProcessMemChange(bool serialEeprom, quint8 high, quint8 low)
{
    // The unit gives the address as two bytes, so 0x01 and 0x20 make 288.
    const int address = high * 256 + low;
    const UnitMemoryMap map = serialEeprom ? UnitMemoryMap::seeprom(m_site.GetHWID(), m_site.CurExpanNum()) : UnitMemoryMap::eeprom(m_site.GetHWID());
    std::optional<MemoryItem> item;
    auto purpose = QueuedCommand::Purpose::RefreshPanel;
    // A serial EEPROM address outside the span of the map's items is looked up among the event
    // blocks, and the read is marked as one.
    if (serialEeprom && !insideItems(map, address)) {
        item = UnitMemoryMap::LoadSEEPromAddrEvents(m_site.GetHWID()).itemAt(address);
        purpose = QueuedCommand::Purpose::EventBlock;
    } else {
        item = itemHolding(map, address);
    }
    // An address with no item, or whose item has no length, queues nothing.
    if (!item || item->length <= 0)
        return;
    addCommand(QueuedCommand::memory(serialEeprom ? QueuedCommand::SEEPROMRead : QueuedCommand::EEPROMRead,
                                     item->address, item->length)
                   .withPurpose(purpose));
}

void CommandExecutor::storeDownloadedItem(const QueuedCommand &record, const QByteArray &bytes)
{
    // The signal goes out for every read, event blocks included, before the event block check.
    emit m_site.memoryItemDownloaded(record.cmdType, record.addressValue(), bytes, record.tag);
    // Event blocks belong to the event schedule, which reads them itself.
    if (record.purpose == QueuedCommand::Purpose::EventBlock)
        return;
    TransferScope scope;
    scope.hardwareId = m_site.GetHWID();
    scope.expansions = m_site.CurExpanNum();
    // Only `EEPROMRead` maps to EEPROM; any other record type here is stored as serial EEPROM.
    const UnitMemory memory = record.cmdType == QueuedCommand::EEPROMRead ? UnitMemory::EEProm : UnitMemory::SEEProm;
    ProcessDownloadedData(m_program, m_site.SiteIndex(), scope, memory, bytes, record.addressValue());
}

