#include "PhoneNumber.h"

#include "Program.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr char16_t kMarkerE = 14;
constexpr char16_t kMarkerF = 15;
constexpr char16_t kTerminator = 15;
constexpr char16_t kEnabledBit = 0x80;
constexpr char16_t kCountMask = 0x7F;

const QString kSource = QStringLiteral("Main");

// The typed text as one letter per dialled code: "E" and "F" the markers, pauses and signs
// already spelt out in markers.
QString symbolsOf(const QString &text)
{
    QString symbols = text;
    symbols.remove(u' ').remove(u'-');
    symbols.replace(QStringLiteral("p("), QStringLiteral("E"));
    symbols.remove(u')');
    symbols.replace(u'*', QStringLiteral("EE"));
    symbols.replace(u'#', QStringLiteral("EF"));
    return symbols;
}

bool hasCode(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'E' || c == u'F';
}

// The signs between "9" and "E" (the letters A to D among them) are dropped without a word.
bool droppedSilently(QChar c)
{
    return c > u'9' && c < u'E';
}

} // namespace

QString PhoneNumber::ProcessPhoneNum(const QString &number, bool &enabled, bool toText) const
{
    return toText ? toNumberText(number, enabled) : toUnitForm(number, enabled);
}

QString PhoneNumber::tooLongText(const QString &text)
{
    return QStringLiteral("Phone number %1 has more than %2 dialling codes and can not be stored in the unit.")
        .arg(text)
        .arg(MaxCodes);
}

QString PhoneNumber::problem(const QString &text)
{
    qsizetype codes = 0;
    for (const QChar c : symbolsOf(text)) {
        if (hasCode(c))
            ++codes;
        else if (!droppedSilently(c))
            return refusedCharacterText(c);
    }
    return codes > MaxCodes ? tooLongText(text) : QString();
}

QString PhoneNumber::refusedCharacterText(QChar c)
{
    return QStringLiteral("'") + c + QStringLiteral("' can not be part of the phone number.");
}

QString PhoneNumber::toUnitForm(const QString &text, bool enabled) const
{
    QString codes;
    for (const QChar c : symbolsOf(text)) {
        if (c >= u'0' && c <= u'9')
            codes += QChar(char16_t(c.unicode() - u'0'));
        else if (c == u'E')
            codes += QChar(kMarkerE);
        else if (c == u'F')
            codes += QChar(kMarkerF);
        else if (!droppedSilently(c))
            m_program.PrintMsg(kSource, refusedCharacterText(c));
    }
    if (codes.size() > MaxCodes) {
        // A shortened number would ring somebody else: the unit gets no number at all instead,
        // and the typed text stays in the program for the operator to correct.
        m_program.PrintMsg(kSource, tooLongText(text));
        return QString(QChar(char16_t(0))) + QChar(kTerminator);
    }
    const char16_t count = char16_t(codes.size()) | (enabled ? kEnabledBit : 0);
    return QChar(count) + codes + QChar(kTerminator);
}

QString PhoneNumber::toNumberText(const QString &unitForm, bool &enabled)
{
    // Only the padding after the number is dropped. A 128 is the count byte of an enabled empty
    // entry, and taking any byte out of the middle would shift every later byte into the wrong
    // place.
    QString form = unitForm;
    while (!form.isEmpty() && form.back().unicode() == 0xFF)
        form.chop(1);
    if (form.isEmpty() || std::all_of(form.begin(), form.end(), [](QChar c) { return c.unicode() == 0; }))
        return {};

    const char16_t head = form.at(0).unicode();
    enabled = (head & kEnabledBit) != 0;
    const qsizetype count = std::min<qsizetype>(head & kCountMask, form.size() - 1);
    QString text;
    for (qsizetype i = 1; i <= count; ++i) {
        const char16_t code = form.at(i).unicode();
        if (code > kMarkerF || (code > 9 && code < kMarkerE))
            continue; // no digit or marker: a damaged field, nothing the unit would dial
        text += code == kMarkerE ? QChar(u'E') : code == kMarkerF ? QChar(u'F') : QChar(char16_t(code + u'0'));
    }
    text.replace(QStringLiteral("EF"), QStringLiteral("#"));
    text.replace(QStringLiteral("EE"), QStringLiteral("*"));
    static const QRegularExpression pause(QStringLiteral("E(.)"), QRegularExpression::DotMatchesEverythingOption);
    text.replace(pause, QStringLiteral("p(\\1)"));
    text.remove(u'E').remove(u'F');
    return text;
}

QByteArray PhoneNumber::toField(const QString &text, bool enabled) const
{
    QByteArray field = toUnitForm(text, enabled).toLatin1();
    field.append(FieldLength - field.size(), char(0xFF));
    return field;
}

QString PhoneNumber::fromField(const QByteArray &bytes, int offset, bool &enabled) const
{
    return toNumberText(QString::fromLatin1(bytes.mid(offset, FieldLength)), enabled);
}
