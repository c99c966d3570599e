#pragma once

#include "ListMenuItem.h"

#include <QList>
#include <QStringList>
#include <array>

struct SEEPromImage;
struct SiteRecord;

// The phone numbers a channel's unit dials, in order, as the dialog edits them: each row is the
// index of a number of the master phone list.
class DialOutList
{
public:
    static constexpr int MaxRows = 5;

    struct Row
    {
        int memory = 0;   // "Mem #": index + 1
        QString phone;
        QString name;
    };

    // The rows of channel c. An index beyond the master list is reported in `problems` and left
    // out, as is a number that is empty (it disappears at the next store).
    static DialOutList load(const SEEPromImage &seeprom, int c, QStringList &problems);

    const QList<int> &indexes() const { return m_indexes; }
    int rowCount() const { return int(m_indexes.size()); }
    Row row(const SEEPromImage &seeprom, const SiteRecord &record, int r) const;

    bool mayAdd() const { return rowCount() < MaxRows; }
    bool mayRemove() const { return rowCount() > 0; }
    // Empty numbers and numbers already listed may not be chosen.
    bool isUnique(const SEEPromImage &seeprom, int index) const;
    // One item per non-empty number, in index order; the first says "No Phones Available" while
    // number 0 is empty.
    QList<ListMenuItem> menu(const SEEPromImage &seeprom) const;
    // Adds a row for number `index` (when addNew or no row is selected) or replaces the selected
    // row. Refuses a row beyond the fifth; false when nothing changed.
    bool choose(int index, int selectedRow, bool addNew);
    void remove(int row);

    // The five entries of the channel: the rows in order, then "nobody".
    std::array<quint8, MaxRows> entries() const;

private:
    QList<int> m_indexes;
};
