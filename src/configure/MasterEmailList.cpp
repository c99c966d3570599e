/*
 * Holds an editable copy of a site's master e-mail entries. load copies each address, name and
 * time window from SiteSMTPInfo, the setters change single rows, and store combines every row back
 * into CombinedInfo. An address is checked with addressProblem before a row takes it.
 */
#include "MasterEmailList.h"

#include "AccessLevels.h"

#include <QRegularExpression>

MasterEmailList MasterEmailList::load(const SiteSMTPInfo &smtp)
{
    MasterEmailList list;
    for (int i = 0; i < RowCount; ++i) {
        const SiteSMTPInfo::MasterEntry entry = smtp.masterEntry(i);
        Row &row = list.m_rows[size_t(i)];
        row.address = entry.address;
        row.name = entry.name;
        // An entry without an address keeps an empty time window, whatever the site holds.
        if (!entry.address.isEmpty())
            row.time = entry.timeWindow;
    }
    return list;
}

QString MasterEmailList::addressProblem(const QString &text)
{
    if (text.isEmpty())
        return {};
    // One mailbox as a server takes it in RCPT TO: a local part, "@", a domain of dotted labels.
    static const QRegularExpression mailbox(
        QStringLiteral(R"(^[^\s@<>(),;:"\[\]\\]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*$)"));
    // Quoted local parts, bracketed forms and lists joined by commas or semicolons all fail. A
    // domain label may not start or end with a hyphen.
    if (mailbox.match(text).hasMatch())
        return {};
    return QStringLiteral("Email Address \"%1\" is not an e-mail address (such as name@example.com).").arg(text);
}

bool MasterEmailList::setAddress(int r, const QString &text)
{
    if (!valid(r) || !addressProblem(text).isEmpty())
        return false;
    m_rows[size_t(r)].address = text;
    return true;
}

void MasterEmailList::setName(int r, const QString &text)
{
    if (valid(r))
        m_rows[size_t(r)].name = text;
}

void MasterEmailList::setTime(int r, const QString &text)
{
    if (valid(r))
        m_rows[size_t(r)].time = text;
}

void MasterEmailList::clear(const QList<int> &rows)
{
    for (const int r : rows)
        if (valid(r))
            m_rows[size_t(r)] = {};
}

bool MasterEmailList::store(SiteSMTPInfo &smtp, int userLevel) const
{
    if (!AccessLevels::isAdministrator(userLevel))
        return false;
    for (int i = 0; i < RowCount; ++i) {
        const Row &row = m_rows[size_t(i)];
        // Every row is written, so a cleared row also empties its entry at the site.
        smtp.CombinedInfo[size_t(i)] = SiteSMTPInfo::combine({row.address, row.name, row.time});
    }
    return true;
}
