/*
 * Keeps a channel's dial-out list as indexes into the image's master phone numbers. load reads the
 * channel's entries, and the dialog edits the rows with choose and remove. menu and isUnique
 * decide which numbers may be picked, and entries writes the rows back as a fixed array padded
 * with NoPhoneNumber.
 */
#include "DialOutList.h"

#include "SEEPromImage.h"
#include "SiteRecord.h"

DialOutList DialOutList::load(const SEEPromImage &seeprom, int c, QStringList &problems)
{
    DialOutList list;
    for (const quint8 entry : seeprom.ChanDialOutList[size_t(c)]) {
        if (entry == SEEPromImage::NoPhoneNumber)
            continue;
        // Any value above NoPhoneNumber lies beyond the master list.
        if (entry > SEEPromImage::NoPhoneNumber) {
            problems << QStringLiteral("Incorrect phone number index");
            continue;
        }
        if (seeprom.DialOutPHNums[entry].isEmpty())
            continue;
        list.m_indexes << entry;
    }
    return list;
}

DialOutList::Row DialOutList::row(const SEEPromImage &seeprom, const SiteRecord &record, int r) const
{
    const int index = m_indexes.at(r);
    return {index + 1, seeprom.DialOutPHNums[size_t(index)], record.PhoneNames[size_t(index)]};
}

bool DialOutList::isUnique(const SEEPromImage &seeprom, int index) const
{
    return seeprom.DialOutPHNums[size_t(index)].isEmpty() || !m_indexes.contains(index);
}

QList<ListMenuItem> DialOutList::menu(const SEEPromImage &seeprom) const
{
    QList<ListMenuItem> items;
    for (int i = 0; i < SEEPromImage::PhoneNumberCount; ++i) {
        const QString &number = seeprom.DialOutPHNums[size_t(i)];
        if (number.isEmpty()) {
            // Only an empty number 0 adds the disabled placeholder; empty numbers at higher
            // indexes add nothing.
            if (i == 0)
                items << ListMenuItem{0, QStringLiteral("No Phones Available"), false};
            continue;
        }
        // A number already listed, or one whose DialOutPHNumsEN is zero, is shown but cannot be
        // chosen.
        items << ListMenuItem{i, number, isUnique(seeprom, i) && seeprom.DialOutPHNumsEN[size_t(i)] != 0};
    }
    return items;
}

bool DialOutList::choose(int index, int selectedRow, bool addNew)
{
    if (addNew || selectedRow < 0 || selectedRow >= rowCount()) {
        if (!mayAdd())
            return false;
        m_indexes << index;
    } else {
        // choose does not test isUnique.
        m_indexes[selectedRow] = index;
    }
    return true;
}

void DialOutList::remove(int row)
{
    if (row >= 0 && row < rowCount())
        m_indexes.removeAt(row);
}

std::array<quint8, DialOutList::MaxRows> DialOutList::entries() const
{
    std::array<quint8, MaxRows> entries;
    entries.fill(SEEPromImage::NoPhoneNumber);
    // Example: rows 3 and 7 give 3, 7, then NoPhoneNumber three times; rows past five are cut.
    for (int r = 0; r < rowCount() && r < MaxRows; ++r)
        entries[size_t(r)] = quint8(m_indexes.at(r));
    return entries;
}
