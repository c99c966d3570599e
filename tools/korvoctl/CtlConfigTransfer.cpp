/*
 * Reads the connected unit's configuration item by item into the program's site data, and writes
 * back only the items whose encoding has changed since. download builds the item list from the
 * scope's EEPROM and serial-EEPROM maps, reads each item, and hands the bytes to
 * ProcessDownloadedData. It then records every item's encoding from the images. uploadChanges must
 * come after download: it walks m_items and m_downloaded by the same index, and compares each
 * fresh encoding with the recorded one.
 */
#include "CtlConfigTransfer.h"

#include "DownloadedData.h"
#include "ItemEncoder.h"
#include "KorvoCtl.h"
#include "Program.h"
#include "Site.h"

CtlConfigTransfer::CtlConfigTransfer(Program &program, Site &site) : m_program(program), m_site(site) {}

QByteArray CtlConfigTransfer::encode(const MemoryItem &item) const
{
    const size_t i = size_t(m_site.SiteIndex());
    return ItemEncoder(m_program, m_scope).encode(item, m_program.siteData(i).eeprom, m_program.siteData(i).seeprom);
}

QByteArray CtlConfigTransfer::readItem(Site &site, const MemoryItem &item)
{
    const quint8 length = quint8(item.length);
    // The memory kind of the item chooses the read call; the item's length and address bytes go
    // with it.
    return item.memory == UnitMemory::SEEProm ? site.SEEPROMRead(KorvoCtl::RequestLevel, length, item.addressBytes())
                                              : site.EEPROMRead(KorvoCtl::RequestLevel, length, item.addressBytes());
}

CtlConfigTransfer::Count CtlConfigTransfer::download()
{
    // The scope is taken afresh from the unit's hardware id and expansion count at each download.
    // Both encode and uploadChanges then go by the scope of the last download.
    m_scope = TransferScope{m_site.GetHWID(), m_site.CurExpanNum(), false};
    m_items.clear();
    for (const UnitMemoryMap &map : {m_scope.eepromMap(), m_scope.seepromMap()}) {
        const std::vector<MemoryItem> items = map.transferItems();
        m_items.insert(m_items.end(), items.begin(), items.end());
    }

    Count count;
    for (const MemoryItem &item : m_items) {
        const QByteArray bytes = readItem(m_site, item);
        // An answer of the wrong size is counted as failed and never reaches
        // ProcessDownloadedData.
        if (bytes.size() != item.length) {
            ++count.failed;
            continue;
        }
        // An item the images keep no field for is read, not stored.
        const DownloadOutcome outcome
            = ProcessDownloadedData(m_program, m_site.SiteIndex(), m_scope, item.memory, bytes, item.address);
        // Only these two outcomes count as failures. Every other outcome counts as done, including
        // an item for which the images keep no field.
        if (outcome == DownloadOutcome::TooShort || outcome == DownloadOutcome::NoSuchSite)
            ++count.failed;
        else
            ++count.done;
    }
    // Compared with the images' own encoding rather than the bytes read, so that an item the
    // import left alone is not written just because the unit keeps filler bytes differently.
    m_downloaded.clear();
    // Every item gets an entry here, failed ones included, so m_downloaded stays the same length
    // as m_items.
    for (const MemoryItem &item : m_items)
        m_downloaded.push_back(encode(item));
    return count;
}

CtlConfigTransfer::Count CtlConfigTransfer::uploadChanges()
{
    Count count;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const MemoryItem &item = m_items[i];
        const QByteArray bytes = encode(item);
        // An item is skipped when upload may not write it, when its encoding has the wrong length,
        // or when its encoding is unchanged since the download. Skipped items count neither as
        // done nor as failed.
        if (!item.upload || bytes.size() != item.length || bytes == m_downloaded[i])
            continue;
        const quint8 length = quint8(item.length);
        // The serial-EEPROM write answers with text, and only "True" counts as written. The EEPROM
        // write answers with a bool.
        const bool written = item.memory == UnitMemory::SEEProm
                                 ? m_site.SEEPROMWrite(KorvoCtl::RequestLevel, length, item.addressBytes(), bytes)
                                       == QLatin1String("True")
                                 : m_site.EEPROMWrite(KorvoCtl::RequestLevel, length, item.addressBytes(), bytes);
        if (written)
            ++count.done;
        else
            ++count.failed;
    }
    return count;
}
