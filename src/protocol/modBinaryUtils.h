#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

class QIODevice;

// Conversions between the unit's byte encodings and the program's values: the unit's 4-byte
// float, the 4-byte time stamp, 2-byte addresses, bit and nibble helpers, and byte-array/text
// conversions. Texts hold one byte per character (Latin-1) wherever they meet bytes.
//
// Time stamps carry no time zone: they are naive local date-times. The program handles them as
// QDateTime in local time and counts seconds on the calendar (days and time of day), never from
// epoch differences, so that a daylight-saving change cannot move a stamp.
//
// The empty date is the null QDateTime(). Test for it with isNull(), not isValid(): a stamp inside
// the hour skipped when daylight-saving time starts gives a date-time that Qt calls invalid but
// that keeps the stamp's date and time of day, and encodes back to the same stamp.
namespace modBinaryUtils {

// The unit's float as its four bytes arrive (b0 = exponent byte). With unitFormat false the
// bytes are a plain IEEE single, b0 its most significant byte. A result that is not a finite
// number gives 0.
float Bytes2Float(quint8 b0, quint8 b1, quint8 b2, quint8 b3, bool unitFormat);

// Four bytes, index 3 = exponent byte (sent first), index 0 = lowest mantissa byte. A value that
// is not a finite number is sent as 0, the value a unit reading would turn it into anyway.
QByteArray Float2Bytes(float value, bool unitFormat);

// Seconds since 1 January 2000 00:00 (two's complement before 2000), least significant byte
// first. A date-time without a valid date counts as the empty date and gives 00 00 00 00; so
// does one too far from 2000 for a signed 32-bit count, which would wrap round to another time.
QByteArray ConvertDate2KorvoFormat(const QDateTime &dateTime);

// The local date-time of the four bytes at start..start+3; the empty date when they are not there.
QDateTime ConvertKorvoFormat2Date(const QByteArray &bytes, int start);

// Text to bytes. length <= 0 sizes the array to the text's length + 1. asCodes stores each
// character's code; otherwise each character's digit value (0 for a non-digit). Elements past
// the text are 0xFF with padFF, else 0. addTerminator grows the array to hold the text plus a 0
// and puts the 0 right after the text.
QByteArray Str2BinArr(const QString &text, qint32 length, bool asCodes, bool addTerminator, bool padFF);

// Bytes to text, from start (-1 = first) for count bytes (-1 = all); indexes outside the array
// are skipped. stopAtZero ends at the first 0 byte. asChars appends each byte as a character
// (0xFF dropped unless keepFF); otherwise its decimal number.
QString BinArr2Str(const QByteArray &bytes, int start, int count, bool stopAtZero, bool asChars, bool keepFF);

// The text without its trailing characters of the given code.
QString StripLastNulls(const QString &text, quint8 code);

// Low byte + 256 x high byte; 0 when the array holds fewer than two bytes.
qint32 Bytes2Addr(const QByteArray &bytes);

quint8 LoByte(qint32 value);
quint8 HiByte(qint32 value);
quint8 LoNibble(quint8 value);
quint8 HiNibble(quint8 value);
quint8 MakeByte(quint8 low, quint8 high);

// Bit numbers outside 0..7 name no bit: IsBitSet is false and SetBit changes nothing.
bool IsBitSet(quint8 value, int bit);
quint8 SetBit(quint8 value, int bit, bool set);

// A count above 7 shifts every bit out; a negative count shifts nothing.
quint8 ShiftRight(quint8 value, int count);
quint8 ShiftLeftNo7(quint8 value, int count);

// Compares as many leading bytes as the first array's highest index, so the first array's last
// byte never takes part. Either array unallocated (null), or the second too short: false.
bool BinArrEqual(const QByteArray &first, const QByteArray &second);

bool IsBadSingle(float value);

// A counted text in a binary file: two bytes, low first, holding the character count - 1, then
// the characters. That form cannot count zero characters: an empty text is written as FF FF and
// nothing after it, the bytes the field has always held for an empty text. The count that would
// also give FF FF (65536 characters) is therefore not written: texts of more than 65535
// characters are refused. Returns false, having written nothing, when the text is refused or
// the device takes less than the whole record.
bool PutCountedStr(QIODevice &file, const QString &text);

// Reads one counted text (FF FF = empty text). On truncated input it returns what was there and
// sets *ok to false; it never reads past the record.
QString GetCountedStr(QIODevice &file, bool *ok = nullptr);

// Runs program with the arguments (no shell: every argument reaches it as it stands), its output
// discarded, and returns its exit code once it has ended; the event loop runs meanwhile. -1 when
// it could not start, crashed, or ran longer than timeoutMs (then it is killed); timeoutMs < 0
// waits for as long as it runs.
int ShellAndWait(const QString &program, const QStringList &arguments, int timeoutMs = -1);

} // namespace modBinaryUtils
