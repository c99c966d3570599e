#pragma once

#include <QString>
#include <optional>

// A status input that switches by itself: on for some unit seconds, then off for some, over and
// over, starting with "on" at unit time 0.
struct StatusSchedule
{
    double onSeconds = 0;
    double offSeconds = 0;

    // "ON:OFF" in seconds, both more than 0.
    static std::optional<StatusSchedule> parse(const QString &text, QString *error);

    bool inputAt(double time) const;
};
