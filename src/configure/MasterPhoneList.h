#pragma once

#include "SEEPromImage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

struct SiteRecord;

// The master phone list of a site as its window edits it: per entry the check mark that lets
// the unit dial it, the number (kept in the serial-EEPROM image) and a name (kept in the
// program only). Nothing reaches the site until `store`.
class MasterPhoneList
{
public:
    static constexpr int RowCount = SEEPromImage::PhoneNumberCount;
    static constexpr int MaxCellLength = 30;

    struct Row
    {
        bool enabled = false;
        QString number;
        QString name;
        bool operator==(const Row &) const = default;
    };

    static MasterPhoneList load(const SEEPromImage &seeprom, const SiteRecord &record);

    const Row &row(int r) const { return m_rows.at(size_t(r)); }
    // A number entered into a row: the row is checked when it holds a number, unchecked when
    // it was emptied. Out-of-range rows are ignored.
    void enterNumber(int r, const QString &text);
    void setName(int r, const QString &text);
    void setEnabled(int r, bool enabled);
    // Empties number and name and removes the check mark of each row named.
    void clear(const QList<int> &rows);

    void store(SEEPromImage &seeprom, SiteRecord &record) const;

    // "5 secs" ... "45 secs", "60 secs": the unit's pause lengths in the order of their digit.
    static QStringList pauseMenu();
    // What choosing item k of the pause menu inserts: "p(1)" for the first, "p(0)" for 60 s.
    static QString pauseMarker(int k);

private:
    bool valid(int r) const { return r >= 0 && r < RowCount; }
    std::array<Row, RowCount> m_rows;
};
