#pragma once

#include <QString>

// Numeric pictures as the unit's meter formats write them: "0" a digit always shown, "#" a digit
// shown only when significant, "." the decimal point, "," thousands grouping; anything else is
// copied as it stands. Values round half away from zero to the picture's decimals.
class NumericPicture
{
public:
    explicit NumericPicture(const QString &picture);

    QString format(double value) const;

    // The dial's read-out: the reading rounded by its magnitude first, then put through the
    // channel's picture, then a space and the unit ("12.34", "#.000", "Volts" -> "12.300 Volts");
    // an empty picture shows the rounded number as it is.
    static QString readout(double value, const QString &picture, const QString &unit);
    // The picture a reading of this size is rounded with before the channel's own picture applies.
    static QString magnitudePicture(double value);
    // The picture of the scale end labels.
    static QString scaleLabelPicture(double value);

private:
    QString m_prefix;
    QString m_suffix;
    int m_minIntegerDigits = 0;
    bool m_grouping = false;
    bool m_hasPoint = false;
    int m_minDecimals = 0;
    int m_maxDecimals = 0;
    bool m_empty = true;
};
