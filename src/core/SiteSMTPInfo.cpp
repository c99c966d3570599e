/*
 * Converts the stored TLS number back to its setting, and splits or joins the separator-delimited
 * text in which CombinedInfo keeps master entries and ChanCombinedInfo keeps recipient slots.
 */
#include "SiteSMTPInfo.h"

#include <QStringList>

// Only the three listed numbers map to themselves; 0, negatives and any larger number fall to
// None.
SiteSMTPInfo::Tls SiteSMTPInfo::tlsFromNumber(qint64 number)
{
    switch (number) {
    case qint64(Tls::StartTlsIfOffered):
        return Tls::StartTlsIfOffered;
    case qint64(Tls::StartTlsRequired):
        return Tls::StartTlsRequired;
    case qint64(Tls::Implicit):
        return Tls::Implicit;
    default:
        return Tls::None;
    }
}

SiteSMTPInfo::MasterEntry SiteSMTPInfo::masterEntry(int index) const
{
    if (index < 0 || index >= MasterEmailCount)
        return {};
    const QStringList parts = CombinedInfo[size_t(index)].split(Separator);
    // QStringList::value gives an empty string for a missing part, so an entry with fewer than two
    // separators reads with an empty name or time window.
    return {parts.value(0), parts.value(1), parts.value(2)};
}

QString SiteSMTPInfo::combine(const MasterEntry &entry)
{
    return entry.address + Separator + entry.name + Separator + entry.timeWindow;
}

SiteSMTPInfo::RecipientSlot SiteSMTPInfo::recipientSlot(const QString &slot)
{
    const QStringList parts = slot.split(Separator);
    RecipientSlot result;
    bool ok = false;
    // A part that is not a whole number leaves the default of -1 in place.
    const int master = parts.value(0).trimmed().toInt(&ok);
    if (ok)
        result.master = master;
    result.offset = parts.value(1);
    const int code = parts.value(2).trimmed().toInt(&ok);
    if (ok)
        result.eventCode = code;
    return result;
}

QList<SiteSMTPInfo::RecipientSlot> SiteSMTPInfo::recipients(int c) const
{
    QList<RecipientSlot> result;
    if (c < 0 || c >= int(ChanCombinedInfo.size()))
        return result;
    // Reading stops at the first empty slot, so later slots are never read even when they are
    // filled.
    for (const QString &slot : ChanCombinedInfo[size_t(c)]) {
        if (slot.isEmpty())
            break;
        result << recipientSlot(slot);
    }
    return result;
}
