/*
 * Keeps an editable copy of a site's master phone entries. load and store move each row's check
 * mark, number and name, index for index, between the serial-EEPROM image's enable flags and
 * numbers and the site record's names. The static helpers give the pause menu and the marker each
 * menu entry inserts.
 */
#include "MasterPhoneList.h"

#include "SiteRecord.h"

// load and store index PhoneNames with the same row numbers as the phone numbers.
static_assert(MasterPhoneList::RowCount == SiteRecord::PhoneNameCount, "every number has its name");

MasterPhoneList MasterPhoneList::load(const SEEPromImage &seeprom, const SiteRecord &record)
{
    MasterPhoneList list;
    for (size_t i = 0; i < size_t(RowCount); ++i)
        list.m_rows[i] = {seeprom.DialOutPHNumsEN[i] != 0, seeprom.DialOutPHNums[i], record.PhoneNames[i]};
    return list;
}

void MasterPhoneList::enterNumber(int r, const QString &text)
{
    if (!valid(r))
        return;
    m_rows[size_t(r)].number = text;
    m_rows[size_t(r)].enabled = !text.isEmpty();
}

void MasterPhoneList::setName(int r, const QString &text)
{
    if (valid(r))
        m_rows[size_t(r)].name = text;
}

void MasterPhoneList::setEnabled(int r, bool enabled)
{
    if (valid(r))
        m_rows[size_t(r)].enabled = enabled;
}

void MasterPhoneList::clear(const QList<int> &rows)
{
    for (const int r : rows)
        if (valid(r))
            m_rows[size_t(r)] = {};
}

void MasterPhoneList::store(SEEPromImage &seeprom, SiteRecord &record) const
{
    for (size_t i = 0; i < size_t(RowCount); ++i) {
        seeprom.DialOutPHNumsEN[i] = m_rows[i].enabled ? 1 : 0;
        seeprom.DialOutPHNums[i] = m_rows[i].number;
        record.PhoneNames[i] = m_rows[i].name;
    }
}

QStringList MasterPhoneList::pauseMenu()
{
    QStringList items{QStringLiteral("5 secs")};
    for (const QString &seconds : QStringLiteral("10,15,20,25,30,35,40,45,60").split(u','))
        items << seconds + QStringLiteral(" secs");
    return items;
}

QString MasterPhoneList::pauseMarker(int k)
{
    // The digit is (k + 1) modulo 10: "5 secs" at k = 0 gives "p(1)", "45 secs" at k = 8 gives
    // "p(9)", and "60 secs" at k = 9 gives "p(0)".
    return QStringLiteral("p(") + QString::number((k + 1) % 10) + u')';
}
