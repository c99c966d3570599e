/*
 * Builds the carrier list offered for master e-mail entries and turns a phone number into an
 * e-mail-to-SMS address. items() renders the fixed table as "Name [pattern]" strings and appends
 * one custom entry. address() takes either the bracketed pattern of a listed item or the
 * operator's own pattern, and puts the phone's digits in place of the placeholder. An item's list
 * index is also its table index, so customIndex() equals the table size and points at the appended
 * custom entry.
 */
#include "SmsCarriers.h"

#include <array>
#include <utility>

namespace SmsCarriers {

namespace {

// The token every pattern carries. address() matches it in any letter case when it puts the phone
// number in.
const QString Placeholder = QStringLiteral("phone#");

// Each carrier's e-mail-to-SMS gateway.
constexpr std::array<std::pair<const char *, const char *>, 20> Carriers{{
    {"Air Voice", "mmode.com"},
    {"Alltel", "sms.alltelwireless.com"},
    {"AT&T/Cingular", "txt.att.net"},
    {"Beyond GSM", "txt.att.net"},
    {"Boost Mobile", "sms.myboostmobile.com"},
    {"Cellular South", "cspire1.com"},
    {"Centennial", "cwemail.com"},
    {"Cincinnati Bell", "gocbw.com"},
    {"Cricket", "sms.cricketwireless.net"},
    {"MetroPCS", "mymetropcs.com"},
    {"Nextel", "messaging.nextel.com"},
    {"Qwest", "qwestmp.com"},
    {"Sprint", "messaging.sprintpcs.com"},
    {"TMobile", "tmomail.net"},
    {"Virgin Mobile", "vmobl.com"},
    {"Verizon", "vtext.com"},
    {"Canada Bell", "txt.bell.ca"},
    {"Canada Telus", "msg.telus.com"},
    {"Canada Rogers", "pcs.rogers.com"},
    {"Canada Fido", "fido.ca"},
}};

// An item's pattern: the text after its last "[" without the closing "]".
QString patternOf(const QString &item)
{
    // lastIndexOf gives -1 when there is no "[", so the +1 makes mid start at 0 and the whole item
    // is kept. For "x [phone#@d]" this yields "phone#@d]", and the check below drops the "]".
    QString pattern = item.mid(item.lastIndexOf(u'[') + 1);
    if (pattern.endsWith(u']'))
        pattern.chop(1);
    return pattern;
}

} // namespace

QStringList items()
{
    QStringList list;
    // The list is rebuilt on every call, and address() calls this once per lookup.
    for (const auto &[name, domain] : Carriers)
        list << QString::fromLatin1(name) + QStringLiteral(" [") + Placeholder + u'@' + QString::fromLatin1(domain) + u']';
    // Appended after the 20 table rows, so its index is 20, the value customIndex() returns.
    list << QStringLiteral("Not in the list");
    return list;
}

int customIndex()
{
    return int(Carriers.size());
}

QString phoneOfAddress(const QString &address)
{
    // Only the first "@" counts: "555@a@b" gives "555". Text without "@" gives an empty string,
    // not the whole text.
    const qsizetype at = address.indexOf(u'@');
    return at < 0 ? QString() : address.left(at);
}

Result address(int index, const QString &phone, const QString &customPattern)
{
    // Spaces, hyphens and parentheses are stripped, so "(555) 123-4567" becomes "5551234567". Any
    // other character, such as "+" or ".", stays in the digits.
    QString digits = phone;
    for (const QChar c : {u' ', u'-', u')', u'('})
        digits.remove(c);
    QString pattern;
    if (index == customIndex()) {
        // A custom pattern without the token in any case gives a default Result: ok is false and
        // the address is empty.
        if (!customPattern.contains(Placeholder, Qt::CaseInsensitive))
            return {};
        pattern = customPattern;
    } else {
        const QStringList list = items();
        // Rejects negative indexes and anything past the list. The custom row was already handled
        // above, so only table rows reach patternOf.
        if (index < 0 || index >= list.size())
            return {};
        pattern = patternOf(list.at(index));
    }
    // replace edits the pattern in place, changes every occurrence in any case, and returns it.
    // For example, "PHONE#@x" with "5551234567" becomes "5551234567@x".
    return {true, pattern.replace(Placeholder, digits, Qt::CaseInsensitive)};
}

} // namespace SmsCarriers
