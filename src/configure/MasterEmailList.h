#pragma once

#include "SiteSMTPInfo.h"

#include <QList>
#include <QString>
#include <array>

// The master e-mail list of a site as its window edits it: one row per entry with address,
// name and time window. Nothing reaches the site until `store`.
class MasterEmailList
{
public:
    static constexpr int RowCount = SiteSMTPInfo::MasterEmailCount;
    static constexpr int MaxCellLength = 50;
    static inline const QString RefusalText = QStringLiteral("Invalid user access level.  Please contact an admin.");

    struct Row
    {
        QString address;
        QString name;
        QString time; // the time window as stored; empty for an unused entry
        bool operator==(const Row &) const = default;
    };

    static MasterEmailList load(const SiteSMTPInfo &smtp);

    const Row &row(int r) const { return m_rows.at(size_t(r)); }
    // Why a typed address cannot take alarm e-mails, or empty when it can (an empty text clears
    // the entry).
    static QString addressProblem(const QString &text);
    // Out-of-range rows are ignored: a click outside the list must not write anywhere. An
    // address with a problem is refused (false) and the row keeps what it had.
    bool setAddress(int r, const QString &text);
    void setName(int r, const QString &text);
    void setTime(int r, const QString &text);
    // Empties address, name and time of each row named.
    void clear(const QList<int> &rows);

    // Only an Administrator or above may change where alarm e-mails go: for a lower level
    // nothing is stored and false comes back (the caller shows RefusalText).
    bool store(SiteSMTPInfo &smtp, int userLevel) const;

private:
    bool valid(int r) const { return r >= 0 && r < RowCount; }
    std::array<Row, RowCount> m_rows;
};
