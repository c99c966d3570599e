/*
 * Converts access codes between text and the unit's fixed-size byte records, and checks whether an
 * EEPROM range touches those records. Records are zero-padded, so unused slots hold zero and the
 * length byte decides how many slots are read back.
 */
#include "AccessCodeRecords.h"

#include "UnitMemoryMap.h"

#include <algorithm>

namespace AccessCodeRecords {

QByteArray telephoneRecord(int level, const QString &code)
{
    const QString digits = code.left(MaxTelephoneDigits);
    QByteArray record(TelephoneRecordSize, '\0');
    // The low four bits hold the digit count and bits 4 to 6 hold the level masked to 0..7. For
    // example, level 3 with "12*" gives 0x33, followed by 1, 2 and StarValue; level 9 would be
    // stored as 1.
    record[0] = char(((level & 0x07) << 4) | digits.size());
    for (int i = 0; i < digits.size(); ++i) {
        const QChar c = digits.at(i);
        // Characters other than digits and "*" are stored as 0 and read back as "0".
        record[1 + i] = char(c == u'*' ? StarValue : (c >= u'0' && c <= u'9') ? quint8(c.unicode() - u'0') : 0);
    }
    return record;
}

QByteArray telephoneRecordFromText(const QString &text)
{
    const qsizetype separator = text.indexOf(u'_');
    // Without "_" the record has level 0 and no digits. A level text that is not a number also
    // becomes 0 through toInt.
    if (separator < 0)
        return telephoneRecord(0, QString());
    return telephoneRecord(text.left(separator).toInt(), text.mid(separator + 1));
}

QString telephoneText(const QByteArray &record, int offset)
{
    if (offset < 0 || record.size() < offset + TelephoneRecordSize)
        return {};
    const quint8 head = quint8(record.at(offset));
    // The count is capped so that a corrupt head byte cannot read beyond the record's digit slots.
    const int length = std::min(head & 0x0F, MaxTelephoneDigits);
    QString text = QString::number((head >> 4) & 0x07) + u'_';
    for (int i = 0; i < length; ++i) {
        const quint8 value = quint8(record.at(offset + 1 + i));
        text += value == StarValue ? QStringLiteral("*") : QString::number(value);
    }
    return text;
}

QByteArray computerRecord(const QString &code)
{
    const QByteArray chars = code.left(MaxComputerCharacters).toLatin1();
    QByteArray record(ComputerRecordSize, '\0');
    record[0] = char(chars.size());
    std::copy(chars.begin(), chars.end(), record.begin() + 1);
    return record;
}

QString computerText(const QByteArray &record, int offset)
{
    if (offset < 0 || record.size() < offset + ComputerRecordSize)
        return {};
    // The length byte is capped in the same way at MaxComputerCharacters.
    const int length = std::min<int>(quint8(record.at(offset)), MaxComputerCharacters);
    QString text;
    for (int i = 0; i < length; ++i) {
        const quint8 c = quint8(record.at(offset + 1 + i));
        // A zero byte ends the code early, and 0xFF bytes are skipped rather than shown.
        if (c == 0)
            break;
        if (c != 0xFF)
            text += QChar(c);
    }
    return text;
}

bool overlapsCodes(int hardwareId, int address, int length)
{
    // This is a half-open overlap test. For example, an item at 100 with length 10 overlaps a
    // range at 105 with length 20 but not a range starting at 110.
    for (const MemoryItem &item : UnitMemoryMap::eeprom(hardwareId).transferItems()) {
        if ((item.id == ItemId::SERIALPW || item.id == ItemId::DTMFPW) && address < item.address + item.length
            && item.address < address + length)
            return true;
    }
    return false;
}

QString toStored(const QString &text)
{
    // Characters outside Latin-1 become "?" before encoding.
    return QString::fromLatin1(text.toLatin1().toBase64());
}

QString fromStored(const QString &stored)
{
    return QString::fromLatin1(QByteArray::fromBase64(stored.toLatin1()));
}

} // namespace AccessCodeRecords
