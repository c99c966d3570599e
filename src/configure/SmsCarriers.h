#pragma once

#include <QString>
#include <QStringList>

// The carriers whose e-mail-to-SMS gateways a master e-mail entry can be pointed at, and how
// a phone number becomes such an address.
namespace SmsCarriers {

// "Name [phone#@domain]" for each carrier, then "Not in the list".
QStringList items();
// "AT&T/Cingular", where the list starts.
inline constexpr int DefaultIndex = 2;
// The last item: the operator writes the pattern.
int customIndex();
inline const QString CustomPreset = QStringLiteral("phone#@");
inline const QString CustomMissingText =
    QStringLiteral("Please make sure 'phone#' (no quotes) is present in the email address.  This text will be "
                   "replaced with the actual phone number.");

// The part of an address before its first "@"; empty when it has none.
QString phoneOfAddress(const QString &address);

struct Result
{
    bool ok = false;
    QString address; // when ok
};
// The address for `phone` on carrier item `index`; the custom pattern is used for the last
// item and must hold "phone#" in any letter case, or the result is not ok.
Result address(int index, const QString &phone, const QString &customPattern);

} // namespace SmsCarriers
