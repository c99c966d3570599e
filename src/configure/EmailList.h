#pragma once

#include "ListMenuItem.h"

#include <QList>
#include <QStringList>
#include <array>

struct SiteSMTPInfo;

// The e-mail recipients of a channel as the dialog edits them: each row an entry of the master
// e-mail list with the minutes to wait and the kind of alarm it is sent for.
class EmailList
{
public:
    static constexpr int MaxRows = 20;

    struct Row
    {
        int master = 0;
        QString interval = QStringLiteral("0");
        QString event = QStringLiteral("All");
        bool operator==(const Row &) const = default;
    };

    // The rows of channel c. A slot naming no master entry is reported in `problems` and left
    // out; a slot whose master entry is unused is left out.
    static EmailList load(const SiteSMTPInfo &smtp, int c, QStringList &problems);

    const QList<Row> &rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    // "Email Address" and "Time" of a row.
    QString address(const SiteSMTPInfo &smtp, int r) const;
    QString timeText(const SiteSMTPInfo &smtp, int r) const;

    bool mayAdd() const { return rowCount() < MaxRows; }
    bool mayRemove() const { return rowCount() > 0; }
    // An unused entry, or one whose address and time are not listed yet.
    bool isUnique(const SiteSMTPInfo &smtp, int index) const;
    QList<ListMenuItem> menu(const SiteSMTPInfo &smtp) const;
    // Adds (when addNew or no row is selected) or replaces a row with master entry `index`,
    // interval "0" and event "All". A channel keeps at most 20 recipients: a 21st is refused
    // (false).
    bool choose(int index, int selectedRow, bool addNew);
    void remove(int row);
    // Whole minutes 0 to 32767 are taken; anything else leaves the row as it was (false).
    bool setInterval(int row, const QString &text);
    void setEvent(int row, const QString &event);

    // The 20 slots of the channel: the rows in order, then empty slots.
    std::array<QString, MaxRows> recipientSlots() const;

private:
    QList<Row> m_rows;
};
