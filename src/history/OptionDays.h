#pragma once

#include <QString>

// A number of days kept in the options file's program section ("HistoryDays", "AuditDays"):
// what the file asks for when it names a number from 0 to `most`, else `fallback`; a written
// number is brought into that range.
namespace OptionDays {

int read(const QString &optionsFile, const QString &key, int fallback, int most);
void write(const QString &optionsFile, const QString &key, int days, int most);

} // namespace OptionDays
