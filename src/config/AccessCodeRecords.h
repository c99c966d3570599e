#pragma once

#include "AccessCodeFormat.h"

#include <QByteArray>
#include <QString>

// The unit's records of its access codes (AccessCodeFormat), and the texts the images keep of
// them (Base64).
//
// A telephone record's text is the level, "_", and the code. A "*" is written as the key value
// 10 and reads back as "*"; any other value above 9 reads as its decimal number.
// A computer record's text is the code.
namespace AccessCodeRecords {

inline constexpr int TelephoneRecordSize = AccessCodeFormat::TelephoneRecordSize;
inline constexpr int ComputerRecordSize = AccessCodeFormat::ComputerRecordSize;
inline constexpr int TelephoneCodes = AccessCodeFormat::TelephoneCodes;
inline constexpr int ComputerCodes = AccessCodeFormat::ComputerCodes;
inline constexpr int MaxTelephoneDigits = AccessCodeFormat::MaxTelephoneDigits;
inline constexpr int MaxComputerCharacters = AccessCodeFormat::MaxComputerCharacters;
inline constexpr quint8 StarValue = AccessCodeFormat::TelephoneStarKey;

// level: 0 to 7; characters beyond the tenth are not stored.
QByteArray telephoneRecord(int level, const QString &code);
// "level_code" as the images keep it (before Base64); the level is the text before the first "_".
QByteArray telephoneRecordFromText(const QString &text);
// The record's text; a record shorter than 11 bytes gives an empty text.
QString telephoneText(const QByteArray &record, int offset = 0);

// Characters beyond the sixteenth are not stored.
QByteArray computerRecord(const QString &code);
QString computerText(const QByteArray &record, int offset = 0);

// Whether `length` bytes of the EEPROM at `address` hold any access-code record of the variant:
// such bytes are never shown in clear.
bool overlapsCodes(int hardwareId, int address, int length);

// The images keep every code Base64-encoded.
QString toStored(const QString &text);
QString fromStored(const QString &stored);

} // namespace AccessCodeRecords
