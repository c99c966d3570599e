#pragma once

#include <QString>

// The rules the configuration dialog applies to a box when it is left (or Enter is pressed):
// what the box then shows and whether the operator is told with a beep.
namespace InputRules {

struct Fixed
{
    QString text;
    bool beep = false;
    bool operator==(const Fixed &) const = default;
};

// Timers and other counts the unit or the program keeps in 16 bits: a text that is not a number
// becomes the absolute value of its numeric prefix (with a beep), then 0 to 32767.
Fixed timer(const QString &text);
// Ring limits, bad-password count, line detect delay, address octets: the timer rule, then 0 to 255.
Fixed byteValue(const QString &text);
// The poll interval in milliseconds: the timer rule, then at least 100.
Fixed updateInterval(const QString &text);
// The X10 house code: one letter "A" to "P", upper-cased; anything else becomes "A" with a beep.
Fixed houseCode(const QString &text);
// An auto-fix closure time in seconds: 0 to 60 in steps of 0.25, rounded down to the step.
Fixed closureTime(const QString &text);
// Seconds stored for a closure-time box: quarters of a second, 0 to 240.
quint8 closureTimeByte(const QString &text);
// An hour (max 23) or minute/second (max 59) box of the clock page while typing: non-digits go,
// a larger value becomes the maximum, a negative one "00".
QString clockPart(const QString &text, int maximum);
// The same box when it is left: two digits.
QString clockPartLeft(const QString &text, int maximum);
// An e-mail interval typed in a list cell: whole minutes 0 to 32767; anything else is refused
// (the edit is cancelled).
bool isEmailInterval(const QString &text);

// The numeric value of a text as the boxes store it: its numeric prefix, 0 when it has none.
double numericValue(const QString &text);
// True when the whole text (trimmed) is a number.
bool isNumeric(const QString &text);

} // namespace InputRules
