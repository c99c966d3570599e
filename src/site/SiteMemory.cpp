// Site: configuration items re-read from the unit, and the serial-speed change.

#include "Site.h"

#include "Dialogs.h"
#include "DownloadedData.h"
#include "EEPromImage.h"
#include "IvqSerialComm.h"
#include "KorvoCommands.h"
#include "MemoryVariant.h"
#include "Program.h"
#include "TransferScope.h"
#include "UnitMemoryMap.h"
#include "modWait.h"

#include <algorithm>

namespace {

// The item that starts at the address, else the one whose bytes hold it.
std::optional<MemoryItem> itemHolding(const UnitMemoryMap &map, int address)
{
    // An item that starts exactly at the address wins. Otherwise the first listed item whose bytes
    // run from its address up to, but not including, address + length is taken. For example, an
    // item at 100 with length 4 holds 100 to 103, so 103 finds it and 104 does not. Items with no
    // length hold nothing.
    if (auto item = map.itemAt(address))
        return item;
    for (const MemoryItem &item : map.items()) {
        if (item.length > 0 && address >= item.address && address < item.address + item.length)
            return item;
    }
    return std::nullopt;
}

// True when the address lies between the lowest start and the highest end of the items that have a
// length, gaps between items included. With no such items, low stays at the int maximum and high
// at 0, so no address is inside.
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

// The changed address comes as two bytes, high first: high 0x01 and low 0x20 give 288. A
// serial-EEPROM change outside the span of the configuration items is looked up among the event
// addresses and tagged UPDATEEVENTS. Every other change is tagged UPDATEGUI. The whole item
// holding the address is queued for re-reading, not just the changed byte.
void Site::ProcessMemChange(bool serialEeprom, quint8 high, quint8 low)
{
    const int address = high * 256 + low;
    const UnitMemoryMap map = serialEeprom ? UnitMemoryMap::seeprom(m_hwid, CurExpanNum()) : UnitMemoryMap::eeprom(m_hwid);
    std::optional<MemoryItem> item;
    QString tag = QStringLiteral("UPDATEGUI");
    if (serialEeprom && !insideItems(map, address)) {
        item = UnitMemoryMap::LoadSEEPromAddrEvents(m_hwid).itemAt(address);
        tag = QStringLiteral("UPDATEEVENTS");
    } else {
        item = itemHolding(map, address);
    }
    // An address no item holds, or an item without length, queues nothing.
    if (!item || item->length <= 0)
        return;
    addCommand(QueuedCommand::memory(serialEeprom ? QueuedCommand::SEEPROMRead : QueuedCommand::EEPROMRead,
                                     item->address, item->length, QByteArray(), tag));
}

// Listeners get every downloaded block before anything else. This lets the event schedule take its
// UPDATEEVENTS blocks even though they are not stored here.
void Site::storeDownloadedItem(const QueuedCommand &record, const QByteArray &bytes)
{
    emit memoryItemDownloaded(record.cmdType, record.addressValue(), bytes, record.tag);
    // Event blocks belong to the event schedule, which reads them itself.
    if (record.tag == QLatin1String("UPDATEEVENTS"))
        return;
    // The scope carries this site's hardware id and expansion count, so the bytes are laid out as
    // this unit's memory when they are stored at the command's address.
    TransferScope scope;
    scope.hardwareId = m_hwid;
    scope.expansions = CurExpanNum();
    const UnitMemory memory = record.cmdType == QueuedCommand::EEPROMRead ? UnitMemory::EEProm : UnitMemory::SEEProm;
    ProcessDownloadedData(m_program, m_siteIndex, scope, memory, bytes, record.addressValue());
}

bool Site::ConnectAndPrepareKorvo(bool hold)
{
    // Connect is tried only when the unit does not already answer. The global hold is raised only
    // when the unit is ready and a hold was asked for, and the caller must lower it again.
    const bool ready = IsResponding() == KorvoCmd::Result::Success || Connect();
    if (ready && hold)
        m_program.globalHold = true;
    return ready;
}

void Site::SetBaudRate(const QString &baud)
{
    if (!ConnectAndPrepareKorvo(true)) {
        log(QStringLiteral("In order to set baud rate, you must be successfully connected.  Default baud rate is 38400"));
        // The hold is lowered on every way out of this method, so a failed attempt does not leave
        // polling held.
        m_program.globalHold = false;
        return;
    }

    // 0xFF at the serial-speed byte tells the unit to wait for a "U" at a new speed.
    const int address = TransferScope{m_hwid, CurExpanNum(), false}.variant().baudRateAddress();
    EEPROMWrite(userAl, 1, addressBytes(address), QByteArray(1, char(0xFF)));
    m_program.dialogs().message(QStringLiteral("Please restart the unit and then press OK."), siteLabel(),
                                Dialogs::Icon::Information);

    // The port is reopened at the new speed with no parity, 8 data bits and 1 stop bit. The "U" is
    // then sent at that speed for the unit to answer.
    m_serial->vqcDisconnect();
    m_serial->setSettings(baud + QStringLiteral(",n,8,1"));
    m_serial->vqcConnect();
    m_serial->DirectOutput("U");
    log(QStringLiteral("Serial comm baud change request submitted.  Waiting for the confirmation from the unit..."));
    modWait::Wait(300);

    // After the 300 ms wait, the raw buffer is checked up to 100 times, 25 ms apart, which is
    // about 2.8 seconds in all. Only a buffer that starts with 'U' counts. The site's record takes
    // the new speed only when this confirmation arrives.
    bool confirmed = false;
    for (int attempt = 0; attempt < 100 && !confirmed; ++attempt) {
        confirmed = m_serial->GetRawBuffer(false).startsWith('U');
        modWait::Wait(25);
    }
    if (confirmed) {
        log(QStringLiteral("Serial comm baud rate set successfully to ") + baud);
        record().Ser.BaudRate = baud;
    } else {
        log(QStringLiteral("Failed to set serial comm baud rate to ") + baud + QLatin1Char('.'));
    }
    m_program.globalHold = false;
}
