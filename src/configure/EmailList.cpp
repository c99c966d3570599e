/*
 * Holds a channel's e-mail recipients as rows, each naming a master entry, a wait interval and an
 * event name. load splits each of the channel's slot strings with recipientSlot and drops bad or
 * unused ones. The dialog then edits rows with choose, remove, setInterval and setEvent, while
 * menu and isUnique decide which master entries may be picked. recipientSlots joins each row back
 * into master index, interval and event code, with the separator between them.
 */
#include "EmailList.h"

#include "ConfigLists.h"
#include "InputRules.h"
#include "SiteSMTPInfo.h"

EmailList EmailList::load(const SiteSMTPInfo &smtp, int c, QStringList &problems)
{
    EmailList list;
    for (const QString &slot : smtp.ChanCombinedInfo[size_t(c)]) {
        if (slot.isEmpty())
            continue;
        const SiteSMTPInfo::RecipientSlot parts = SiteSMTPInfo::recipientSlot(slot);
        const int index = parts.master;
        if (index < 0 || index >= SiteSMTPInfo::MasterEmailCount) {
            problems << QStringLiteral("Incorrect email index");
            continue;
        }
        // A master entry with fewer than three characters of combined info counts as unused, and
        // its slot is dropped without a report.
        if (smtp.CombinedInfo[size_t(index)].size() < 3)
            continue;
        // An interval the mailer could not read as whole minutes starts at once.
        const QString interval = parts.offset;
        // Example: an offset " 15 " that passes isEmailInterval becomes "15"; one that fails
        // becomes "0".
        Row row{index, InputRules::isEmailInterval(interval) ? QString::number(interval.trimmed().toInt()) : QStringLiteral("0")};
        const int code = parts.eventCode;
        const QStringList events = ConfigLists::emailEvents();
        // An event code outside the list gives an empty event name.
        row.event = code >= 0 && code < events.size() ? events[code] : QString();
        // Only the first MaxRows valid slots become rows; later ones are dropped.
        if (list.rowCount() < MaxRows)
            list.m_rows << row;
    }
    return list;
}

QString EmailList::address(const SiteSMTPInfo &smtp, int r) const
{
    return smtp.masterEntry(m_rows.at(r).master).address;
}

QString EmailList::timeText(const SiteSMTPInfo &smtp, int r) const
{
    return ConfigLists::emailTimeText(smtp.masterEntry(m_rows.at(r).master).timeWindow);
}

bool EmailList::isUnique(const SiteSMTPInfo &smtp, int index) const
{
    // An entry with fewer than two characters of combined info counts as unused, and so as unique.
    if (smtp.CombinedInfo[size_t(index)].size() < 2)
        return true;
    const SiteSMTPInfo::MasterEntry entry = smtp.masterEntry(index);
    const QString time = ConfigLists::emailTimeText(entry.timeWindow);
    for (int r = 0; r < rowCount(); ++r) {
        // Rows are matched by address and time text, not by index, so two master entries with the
        // same address and window count as the same recipient.
        if (address(smtp, r) == entry.address && timeText(smtp, r) == time)
            return false;
    }
    return true;
}

QList<ListMenuItem> EmailList::menu(const SiteSMTPInfo &smtp) const
{
    QList<ListMenuItem> items;
    for (int i = 0; i < SiteSMTPInfo::MasterEmailCount; ++i) {
        const SiteSMTPInfo::MasterEntry entry = smtp.masterEntry(i);
        if (smtp.CombinedInfo[size_t(i)].size() < 2 || entry.address.isEmpty()) {
            if (i == 0)
                items << ListMenuItem{0, QStringLiteral("No Emails Available"), false};
            continue;
        }
        const QString caption = entry.address + QStringLiteral(" [") + ConfigLists::emailTimeText(entry.timeWindow) +
                                QLatin1Char(']');
        // An entry whose time window is "0" is shown but disabled, as is one already listed.
        items << ListMenuItem{i, caption, entry.timeWindow != QLatin1String("0") && isUnique(smtp, i)};
    }
    return items;
}

bool EmailList::choose(int index, int selectedRow, bool addNew)
{
    if (addNew || selectedRow < 0 || selectedRow >= rowCount()) {
        if (!mayAdd())
            return false;
        m_rows << Row{index};
    } else {
        m_rows[selectedRow] = Row{index};
    }
    return true;
}

void EmailList::remove(int row)
{
    if (row >= 0 && row < rowCount())
        m_rows.removeAt(row);
}

bool EmailList::setInterval(int row, const QString &text)
{
    if (row < 0 || row >= rowCount() || !InputRules::isEmailInterval(text))
        return false;
    // An accepted text is stored as its plain integer, e.g. " 15 " becomes "15".
    m_rows[row].interval = QString::number(text.trimmed().toInt());
    return true;
}

void EmailList::setEvent(int row, const QString &event)
{
    if (row >= 0 && row < rowCount())
        m_rows[row].event = event;
}

std::array<QString, EmailList::MaxRows> EmailList::recipientSlots() const
{
    std::array<QString, MaxRows> result;
    for (int r = 0; r < rowCount() && r < MaxRows; ++r) {
        const Row &row = m_rows.at(r);
        // Example: master 4, interval "10" and event code 2 give "4", Separator, "10", Separator,
        // "2". Slots past the rows stay empty strings.
        result[size_t(r)] = QString::number(row.master) + SiteSMTPInfo::Separator + row.interval + SiteSMTPInfo::Separator +
                           QString::number(ConfigLists::emailEventCode(row.event));
    }
    return result;
}
