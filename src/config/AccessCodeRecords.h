#pragma once

#include <QByteArray>
#include <QString>

// The unit's records of its access codes, and the texts the images keep of them (Base64).
//
// Telephone record (11 bytes): byte 0 = access level in bits 4 to 6 and code length in bits
// 0 to 3; bytes 1 to 10 one digit value per byte, then 0. Its text is the level, "_", and the
// code. A "*" is written as the value 10, the one value a digit cannot take, and reads back as
// "*"; any other value above 9 reads as its decimal number.
//
// Computer record (17 bytes): byte 0 = code length (up to 16); bytes 1 to 16 the characters,
// then 0. Its text is the code.
namespace AccessCodeRecords {

inline constexpr int TelephoneRecordSize = 11;
inline constexpr int ComputerRecordSize = 17;
inline constexpr int TelephoneCodes = 5;
inline constexpr int ComputerCodes = 4;
inline constexpr int MaxTelephoneDigits = 10;
inline constexpr int MaxComputerCharacters = 16;
inline constexpr quint8 StarValue = 10;

// level: 0 to 7; characters beyond the tenth are not stored.
QByteArray telephoneRecord(int level, const QString &code);
// "level_code" as the images keep it (before Base64); the level is the text before the first "_".
QByteArray telephoneRecordFromText(const QString &text);
// The record's text; a record shorter than 11 bytes gives an empty text.
QString telephoneText(const QByteArray &record, int offset = 0);

// Characters beyond the sixteenth are not stored.
QByteArray computerRecord(const QString &code);
QString computerText(const QByteArray &record, int offset = 0);

// The images keep every code Base64-encoded.
QString toStored(const QString &text);
QString fromStored(const QString &stored);

} // namespace AccessCodeRecords
