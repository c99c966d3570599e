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

// Codes are cut to what the field holds without splitting a marker from its second code.
qsizetype wholeSymbolsWithin(const QString &codes, qsizetype limit)
{
    qsizetype end = 0;
    for (qsizetype i = 0; i < codes.size();) {
        const qsizetype next = codes.at(i).unicode() == kMarkerE ? i + 2 : i + 1;
        if (next > limit)
            break;
        end = i = next;
    }
    return end;
}

} // namespace

QString PhoneNumber::ProcessPhoneNum(const QString &number, bool &enabled, bool toText) const
{
    return toText ? toNumberText(number, enabled) : toUnitForm(number, enabled);
}

QString PhoneNumber::toUnitForm(const QString &text, bool enabled) const
{
    QString symbols = text;
    symbols.remove(u' ').remove(u'-');
    symbols.replace(QStringLiteral("p("), QStringLiteral("E"));
    symbols.remove(u')');
    symbols.replace(u'*', QStringLiteral("EE"));
    symbols.replace(u'#', QStringLiteral("EF"));

    QString codes;
    for (const QChar c : std::as_const(symbols)) {
        if (c >= u'0' && c <= u'9')
            codes += QChar(char16_t(c.unicode() - u'0'));
        else if (c == u'E')
            codes += QChar(kMarkerE);
        else if (c == u'F')
            codes += QChar(kMarkerF);
        else if (c > u'9' && c < u'E')
            continue; // letters A to D and the signs between "9" and "A" are dropped unreported
        else
            m_program.PrintMsg(kSource, QStringLiteral("'") + c + QStringLiteral("' can not be part of the phone number."));
    }
    if (codes.size() > MaxCodes) {
        codes.truncate(wholeSymbolsWithin(codes, MaxCodes));
        m_program.PrintMsg(kSource, QStringLiteral("Phone number %1 is too long for the unit; only its first %2 dialling codes are kept.")
                                        .arg(text)
                                        .arg(codes.size()));
    }
    const char16_t count = char16_t(codes.size()) | (enabled ? kEnabledBit : 0);
    return QChar(count) + codes + QChar(kTerminator);
}

QString PhoneNumber::toNumberText(const QString &unitForm, bool &enabled)
{
    QString form = unitForm;
    form.remove(QChar(0xFF)).remove(QChar(0x80));
    if (form.isEmpty() || std::all_of(form.begin(), form.end(), [](QChar c) { return c.unicode() == 0; }))
        return {};

    const char16_t head = form.at(0).unicode();
    enabled = (head & kEnabledBit) != 0;
    const qsizetype count = std::min<qsizetype>(head & kCountMask, form.size() - 1);
    QString text;
    for (qsizetype i = 1; i <= count; ++i) {
        const char16_t code = form.at(i).unicode();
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
