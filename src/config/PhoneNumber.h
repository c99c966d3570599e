#pragma once

#include <QByteArray>
#include <QString>

class Program;

// Phone numbers between the text an operator types (digits, "*", "#", pauses "p(d)"; spaces
// and "-" ignored) and the unit's form: a count byte (bit 7 the enabled flag), one code per
// dialled symbol (0 to 9 digits, 14 and 15 markers) and the terminator 15.
class PhoneNumber
{
public:
    static constexpr int FieldLength = 32; // one number in unit memory
    static constexpr int MaxCodes = 30;    // what fits between the count byte and the terminator

    explicit PhoneNumber(Program &program) : m_program(program) {}

    // toText: `number` holds the unit form; the result is its text and `enabled` receives the
    // flag. Otherwise `number` is typed text; the result is its unit form (one character per
    // byte) with `enabled` in the count byte. Characters that cannot be dialled are reported
    // under "Main" and left out; a number of more codes than the field holds is reported and
    // the unit gets an empty, disabled entry instead.
    QString ProcessPhoneNum(const QString &number, bool &enabled, bool toText) const;

    // The 32-byte memory field of a number: its unit form padded with 255.
    QByteArray toField(const QString &text, bool enabled) const;
    // Reading drops the padding of 255 after the number.
    QString fromField(const QByteArray &bytes, int offset, bool &enabled) const;

    // Why the unit could not take a typed number as it is (the first character without a code,
    // or more codes than the field holds); empty when it can. Letters A to D count as nothing.
    static QString problem(const QString &text);
    static QString refusedCharacterText(QChar c);
    static QString tooLongText(const QString &text);

private:
    QString toUnitForm(const QString &text, bool enabled) const;
    static QString toNumberText(const QString &unitForm, bool &enabled);

    Program &m_program;
};
