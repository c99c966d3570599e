// Site: the command queue and the handling of each kind of queued record.

#include "Site.h"

#include "Clock.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "KorvoCommands.h"
#include "MeterCommand.h"
#include "UnitMemoryMap.h"
#include "EEPromImage.h"
#include "Program.h"
#include "UnitClock.h"
#include "modBinaryUtils.h"
#include "modWait.h"

#include <QFile>
#include <QSaveFile>
#include <QUrl>

namespace {

// Only four record kinds pass over the web-server link: polls, reads of the new alarm stack,
// moving an alarm to the saved stack and acknowledging all alarms. addCommand refuses every other
// kind there with a log line.
bool webServerAccepts(qint32 type)
{
    return type == QueuedCommand::Poll || type == QueuedCommand::ReadNewAlarms
           || type == QueuedCommand::MoveAlarmToSaved || type == QueuedCommand::AcknowledgeAllAlarms;
}

// An empty payload yields 0, so a record without data addresses group 0 or channel 0 instead of
// reading past the end.
quint8 firstByte(const QByteArray &data)
{
    return data.isEmpty() ? 0 : quint8(data.at(0));
}

// Downloaded memory: exactly `length` bytes, missing ones read as 0xFF.
QByteArray toLength(const QByteArray &answer, int length)
{
    // left() trims a longer answer and the append pads a shorter one. For example, with length 5,
    // a 7-byte answer keeps bytes 0 to 4, and a 3-byte answer gets two 0xFF bytes added.
    QByteArray bytes = answer.left(length);
    if (bytes.size() < length)
        bytes.append(QByteArray(length - bytes.size(), char(0xFF)));
    return bytes;
}

} // namespace

// Queues a record for commandTick, which runs one record per tick. The web-server check comes
// first, so a refused kind gets its own message even on a live link. A site that is disconnecting,
// or not connected at all, queues nothing.
void Site::addCommand(const QueuedCommand &record)
{
    if (m_connType == ConnWebServer && !webServerAccepts(record.cmdType)) {
        log(QStringLiteral("Webserver communication doesn't support such action or part of it.  Please connect via "
                           "serial link for full control."));
        return;
    }
    const bool leaving = m_connectionStatus == QLatin1String("Disconnecting")
                         || m_connectionStatus == QLatin1String("Disconnect");
    if (leaving || !IsConnected()) {
        log(QStringLiteral("Site not connected or in the process of disconnecting.  Command ignored."));
        return;
    }
    // Starting the command timer here is what wakes commandTick; the timer stops itself once the
    // queue is empty.
    m_queue.push(record);
    m_tmrCommands.start();
}

// Only the poll-queue timer comes back through resumePolling, and only while the status is
// "Connect". The command timer restarts when addCommand queues the next record.
void Site::pauseTimers()
{
    m_tmrCommands.stop();
    m_tmrQueMtrs.stop();
}

void Site::resumePolling()
{
    if (m_connectionStatus == QLatin1String("Connect"))
        m_tmrQueMtrs.start();
}

// The order of checks matters. A Stop record's flag halts the timer for good. A busy site, a
// program-wide hold or an open popup menu skips only this tick and keeps the timer running, so the
// record waits instead of being lost. An empty queue stops the timer until addCommand starts it
// again.
void Site::commandTick()
{
    if (m_stopCommands) {
        m_tmrCommands.stop();
        return;
    }
    if (m_busy || m_program.globalHold || m_program.PopupMenuShowing)
        return;
    if (m_queue.isEmpty()) {
        m_tmrCommands.stop();
        return;
    }
    if (!IsConnected()) {
        m_tmrCommands.stop();
        m_queue.clear();
        // The line went away under a connected site, as in the poll timer.
        if (m_connectionStatus == QLatin1String("Connect"))
            connectionDropped();
        return;
    }
    // The record is popped before it runs, so a record that fails is not retried. Handling and its
    // follow-up run in two separate guarded calls.
    const QueuedCommand record = m_queue.pop();
    ErrorTrap::guard(m_program, [&] { handleRecord(record); });
    ErrorTrap::guard(m_program, [&] {
        if (record.tag == QLatin1String("UPDATEGUI"))
            emit displayRebuildRequested(255);
        // The record's address is looked up in the unit's EEPROM map. When a non-poll record
        // touched the web-server item, the IP held in the EEPROM image is logged.
        const auto webServer = UnitMemoryMap::eeprom(m_hwid).itemAt(record.addressValue());
        if (record.cmdType != QueuedCommand::Poll && record.addressValue() != 0 && webServer
            && webServer->id == ItemId::WebServer) {
            const auto &ip = eeprom().WebServerIP;
            log(QStringLiteral("Webserver obtained a new IP: %1.%2.%3.%4").arg(ip[0]).arg(ip[1]).arg(ip[2]).arg(ip[3]));
        }
    });
}

// Dispatches on the record type. Every unit command is sent at the access level read once into
// `level`. validateResponse receives a context text that names the operation when it reports the
// unit's answer.
void Site::handleRecord(const QueuedCommand &r)
{
    using Q = QueuedCommand;
    const int level = userAl;
    switch (r.cmdType) {
    case Q::Poll: {
        // Group 0 is the base unit and each chassis adds one group, so a group above CurExpanNum()
        // is not read. The poll timer still restarts below.
        const quint8 group = firstByte(r.data);
        if (group <= CurExpanNum()) {
            // The hold is set for the meter read and then restored to its earlier value, so a hold
            // taken elsewhere survives the poll.
            const bool held = m_program.globalHold;
            m_program.globalHold = true;
            readMeters(level, group);
            m_program.globalHold = held;
        }
        m_tmrQueMtrs.start();
        break;
    }
    case Q::ClockCheck:
        clockCheck();
        break;
    case Q::SetTime:
        validateResponse(cmdKorvo(level, KorvoCmd::SetTime, r.data), QStringLiteral("set time"));
        break;
    case Q::SetDate:
        validateResponse(cmdKorvo(level, KorvoCmd::SetDate, r.data), QStringLiteral("set date"));
        break;
    case Q::RaiseRelay:
    case Q::LowerRelay:
    case Q::OpenLatchedRelay:
    case Q::CloseLatchedRelay:
        handleRelayRecord(r);
        break;
    case Q::ConfigureMeter:
        configureMeter(r.data, r.tag);
        break;
    case Q::Stop:
        m_stopCommands = true;
        break;
    case Q::EEPROMWrite:
        EEPROMWrite(level, quint8(r.lengthValue()), r.address, r.data);
        break;
    case Q::EEPROMRead:
        // The answer is padded or trimmed first, so storeDownloadedItem always gets exactly
        // lengthValue() bytes.
        storeDownloadedItem(r, toLength(EEPROMRead(level, quint8(r.lengthValue()), r.address), r.lengthValue()));
        break;
    case Q::SEEPROMWrite:
        SEEPROMWrite(level, quint8(r.lengthValue()), r.address, r.data);
        break;
    case Q::SEEPROMRead:
        storeDownloadedItem(r, toLength(SEEPROMRead(level, quint8(r.lengthValue()), r.address), r.lengthValue()));
        break;
    case Q::ClearHardwareErrorLog:
        validateResponse(cmdKorvo(level, KorvoCmd::ClearHardwareErrorLog), QStringLiteral("clear hardware error log"));
        log(QStringLiteral("Error log cleared"));
        break;
    case Q::HardwareErrorLog:
        handleHardwareErrorLog(r);
        break;
    case Q::X10: {
        // The context names the X10 unit from payload byte 1, and uses 0 when the payload has
        // fewer than two bytes.
        const QString context = QStringLiteral("X10 operation of unit %1").arg(r.data.size() > 1 ? quint8(r.data[1]) : 0);
        validateResponse(cmdKorvo(level, KorvoCmd::X10Operation, r.data), context);
        modWait::Wait(100);
        break;
    }
    case Q::ResetModules:
        // The restart message is logged only when the unit reports success.
        if (validateResponse(cmdKorvo(level, KorvoCmd::ResetModules), QStringLiteral("reset voice and web modules"))
            == KorvoCmd::Result::Success)
            log(QStringLiteral("Modules restarted successfully."));
        break;
    case Q::HardwareLog:
        handleLogDownload(KorvoCmd::DownloadHardwareLog, QStringLiteral("download hardware log"), record().Logs.HWLogFile,
                          QStringLiteral("Hardware log downloaded"), QStringLiteral("Hardware log is empty."));
        break;
    case Q::WebServerIP: {
        const QByteArray ip = toLength(EEPROMRead(level, quint8(r.lengthValue()), r.address), r.lengthValue());
        EEPromImage &image = eeprom();
        for (int i = 0; i < 4 && i < ip.size(); ++i)
            image.WebServerIP[size_t(i)] = quint8(ip.at(i));
        if (ip.size() > 4)
            image.WebServerStat = quint8(ip.at(4));
        log(QStringLiteral("Current Web Server IP: %1.%2.%3.%4")
                .arg(image.WebServerIP[0])
                .arg(image.WebServerIP[1])
                .arg(image.WebServerIP[2])
                .arg(image.WebServerIP[3]));
        break;
    }
    case Q::Reboot:
        // The user is told before the reboot command goes out, because the unit stops answering
        // once it reboots.
        m_program.dialogs().message(QStringLiteral("Unit will be unresponsive while it is rebooting.  Connection will "
                                                   "reestablish automatically.  Please reconnect manually if connection "
                                                   "times out."),
                                    siteLabel(), Dialogs::Icon::Information);
        cmdKorvo(level, KorvoCmd::Reboot);
        break;
    case Q::FactoryReset: {
        cmdKorvo(level, KorvoCmd::FactoryReset);
        QString text;
        // On a serial link, the local speed follows the unit back to its default.
        // SetConnectionParams reopens an open port at 38400 because the settings string changed.
        if (m_connType == ConnSerial) {
            record().Ser.BaudRate = QStringLiteral("38400");
            SetConnectionParams();
            text = QStringLiteral("Local baud rate for the serial connection has been automatically set to 38400.\r\n\r\n");
        }
        text += QStringLiteral("Unit will be unresponsive while it is resetting to factory settings.  Please reconnect "
                               "manually if connection times out.\r\n\r\nIf you are using any external device (modem, "
                               "adapter, etc) to establish a serial link with the unit, please make sure to set the baud "
                               "rate to 38400 (default baud rate).");
        m_program.dialogs().message(text, siteLabel(), Dialogs::Icon::Information);
        break;
    }
    case Q::RedetectExpansions:
        // Only on success does the site wait 2 s and then reconnect. The reconnect rereads the
        // chassis count through SetExpansionPacks and rebuilds the display.
        if (validateResponse(cmdKorvo(level, KorvoCmd::RedetectExpansions), QStringLiteral("redetect QD8s"))
            == KorvoCmd::Result::Success) {
            log(QStringLiteral("Please wait while detecting QD8s..."));
            modWait::Wait(2000);
            Disconnect();
            Connect();
        }
        break;
    case Q::SpecialChannel:
        handleSpecialChannel(r);
        break;
    // Stop sets the flag above; marker records and alarm-stack records fall through here and do
    // nothing in this switch.
    default: // markers, and the alarm records that the alarm list handles
        break;
    }
}

// MeterCommand::parameters builds the command bytes from the payload and the value text. When it
// yields nothing, the user sees "Invalid Status Value." and nothing is sent. The context numbers
// meters from 1, so payload byte 0 gives "configure meter 1".
void Site::configureMeter(const QByteArray &data, const QString &valueText)
{
    const auto params = MeterCommand::parameters(data, valueText);
    if (!params) {
        m_program.dialogs().message(QStringLiteral("Invalid Status Value."), siteLabel(), Dialogs::Icon::Critical);
        return;
    }
    validateResponse(cmdKorvo(userAl, KorvoCmd::ConfigureMeter, *params),
                     QStringLiteral("configure meter %1").arg(quint8(data.at(0)) + 1));
}

void Site::handleRelayRecord(const QueuedCommand &r)
{
    using Q = QueuedCommand;
    // The table maps each of the four relay record types to its unit command and its context
    // prefix. handleRecord calls this method only for those four types.
    static const QHash<qint32, std::pair<quint8, const char *>> commands = {
        {Q::RaiseRelay, {KorvoCmd::RaiseRelay, "raise relay chan "}},
        {Q::LowerRelay, {KorvoCmd::LowerRelay, "lower relay chan "}},
        {Q::OpenLatchedRelay, {KorvoCmd::OpenLatchedRelay, "open latched relay chan "}},
        {Q::CloseLatchedRelay, {KorvoCmd::CloseLatchedRelay, "close latched relay chan "}},
    };
    const auto [command, context] = commands.value(r.cmdType);
    // Channels are shown from 1, so channel byte 9 produces "raise relay chan 10".
    const quint8 channel = firstByte(r.data);
    const quint8 code = validateResponse(cmdKorvo(userAl, command, r.data),
                                         QString::fromLatin1(context) + QString::number(channel + 1));
    // relayAnswered carries the raw result code, whether or not the command succeeded.
    emit relayAnswered(channel, code);
    if (code != KorvoCmd::Result::Success) {
        // A unit in local mode refuses remote relay commands; byte 9 of its EEPROM says so.
        const QByteArray mode = EEPROMRead(userAl, 1, addressBytes(9));
        if (!mode.isEmpty() && mode.at(0) != 0)
            log(QStringLiteral("Unit is in Local Mode, please switch to Remote Mode"));
    }
    // The relay's own group is polled next, so its new state shows at once.
    m_pollGroup = quint8(channel / 8);
    m_tmrQueMtrs.start();
}

// The answer's first byte is the status and the rest is the reading. The silence channel needs
// exactly one data byte: nonzero shows red "Silence Detected" and zero shows green "Audio
// Present".
void Site::handleSpecialChannel(const QueuedCommand &r)
{
    const quint8 channel = firstByte(r.data);
    const QByteArray answer = cmdKorvo(userAl, KorvoCmd::ReadSpecialChannel, QByteArray(1, char(channel)));
    if (validateResponse(answer, QStringLiteral("read spc ch %1").arg(channel)) != KorvoCmd::Result::Success)
        return;
    const QByteArray data = answer.mid(1);
    if (channel == KorvoCmd::SpecialTemperature) {
        showTemperature(data);
    } else if (channel == KorvoCmd::SpecialSilence && data.size() == 1) {
        const bool silence = data.at(0) != 0;
        m_silenceColor = silence ? QStringLiteral("red") : QStringLiteral("green");
        m_silenceText = silence ? QStringLiteral("Silence Detected") : QStringLiteral("Audio Present");
        emit statusChanged();
    }
}

void Site::showTemperature(const QByteArray &text)
{
    // Text that does not parse as a number leaves the label and the EEPROM bit unchanged.
    bool ok = false;
    double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return;
    // Readings of 1000 and more are Fahrenheit with 1000 added; smaller ones are Celsius.
    const bool fahrenheit = value >= 1000;
    if (fahrenheit)
        value -= 1000;
    // Bit 6 of the temperature map is set for Celsius and cleared for Fahrenheit. For example,
    // "1072.5" clears it and shows "72.5 F", while "22" sets it and shows "22.0 C".
    eeprom().TemperatureMapData = modBinaryUtils::SetBit(eeprom().TemperatureMapData, 6, !fahrenheit);
    m_temperatureLabel = QString::number(value, 'f', 1) + (fahrenheit ? QStringLiteral(" F") : QStringLiteral(" C"));
    emit statusChanged();
}

// The `empty` text is logged when the command fails, when the answer holds only the status byte,
// or when no file is configured. QSaveFile writes to a temporary file and replaces the target only
// on commit(), so a failed write leaves the earlier file in place.
void Site::handleLogDownload(quint8 command, const QString &context, const QString &file, const QString &downloaded,
                             const QString &empty)
{
    const QByteArray answer = cmdKorvo(userAl, command);
    if (validateResponse(answer, context) != KorvoCmd::Result::Success || answer.size() <= 1 || file.isEmpty()) {
        log(empty);
        return;
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(answer.mid(1) + "\n") < 0 || !out.commit()) {
        log(QStringLiteral("Unable to write ") + file);
        return;
    }
    log(downloaded);
    m_program.dialogs().openWithDefaultProgram(file);
}

void Site::handleHardwareErrorLog(const QueuedCommand &r)
{
    if (r.tag == QLatin1String("OPEN")) {
        handleLogDownload(KorvoCmd::DownloadHardwareErrorLog, QStringLiteral("download hardware error log"),
                          record().Logs.HWErrLogFile, QStringLiteral("Error log downloaded"),
                          QStringLiteral("Error log is empty"));
        return;
    }
    // The counter rises before the comparison. With a limit of 3, the fourth SAVE and every later
    // one are ignored, and a SAVE whose download fails still uses up a turn.
    if (r.tag != QLatin1String("SAVE") || ++m_errorLogSaves > HardwareErrorLogSaves)
        return;
    const QByteArray answer = cmdKorvo(userAl, KorvoCmd::DownloadHardwareErrorLog);
    if (validateResponse(answer, QStringLiteral("download hardware error log")) != KorvoCmd::Result::Success
        || answer.size() <= 1)
        return;
    const QString text = QStringLiteral("Downloaded HW error log [") + QString::fromLatin1(answer.mid(1)) + QStringLiteral(" ]");
    m_program.WriteErrorLog(text);
    m_program.PrintMsg(QString(), text);
    // The clear request is queued and runs on a later command tick, after the log text has been
    // written to the program's error log.
    addCommand(QueuedCommand::of(QueuedCommand::ClearHardwareErrorLog));
}

void Site::clockCheck()
{
    // Without a check result, the unit's raw clock text is shown as it came.
    const auto check = UnitClock::check(m_unitClockText, m_program.clock().now());
    if (!check) {
        m_unitDateTime = QString::fromLatin1(m_unitClockText);
        m_lblKorvoTime = QStringLiteral("Unit's Date/Time: ") + m_unitDateTime;
        emit statusChanged();
        return;
    }
    if (check->behind) {
        if (record().DoSyncClock) {
            const QTime pc = m_program.clock().now().time();
            QByteArray data;
            // Only seconds and minutes come from the PC; the hour byte is the unit's own. SetTime
            // therefore corrects the minutes and leaves the hour unchanged.
            data.append(char(pc.second())).append(char(pc.minute())).append(char(check->unitTime.time().hour()));
            addCommand(QueuedCommand::of(QueuedCommand::SetTime, data));
            m_lblKorvoTime = QStringLiteral("Unit's Date/Time: Syncronizing...");
        }
        // The sync timer stops when the unit is behind and runs otherwise.
        m_tmrSyncTime.stop();
    } else {
        m_tmrSyncTime.start();
    }
    m_unitDateTime = UnitClock::display(check->unitTime);
    m_lblKorvoTime = QStringLiteral("Unit's Date/Time: ") + m_unitDateTime;
    emit statusChanged();
}
