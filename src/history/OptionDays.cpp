/*
 * Reads and writes a day count in the options file's program section, accepting only stored
 * numbers from 0 to `most` and clamping written ones into that range.
 */
#include "OptionDays.h"

#include "IniFile.h"

namespace {
const QString Section = QStringLiteral("KorvoController");
} // namespace

int OptionDays::read(const QString &optionsFile, const QString &key, int fallback, int most)
{
    bool ok = false;
    const int stored = ReadIniValue(Section, key, optionsFile).trimmed().toInt(&ok);
    // A non-numeric or out-of-range entry gives `fallback`: with `most` 365, a stored 400 reads as
    // `fallback`.
    return ok && stored >= 0 && stored <= most ? stored : fallback;
}

void OptionDays::write(const QString &optionsFile, const QString &key, int days, int most)
{
    // With `most` 365, 500 is written as 365 and -3 as 0.
    WriteIniValue(Section, key, QString::number(qBound(0, days, most)), optionsFile);
}
