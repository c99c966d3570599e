/*
 * Sets up a temporary home with a fixed clock, its ports folder and then its Program.
 */
#include "TempHome.h"

#include <QDir>

TempHome::TempHome() : clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)))
{
    QDir().mkpath(dir.path() + QStringLiteral("/data/ports"));
    program = std::make_unique<Program>(dir.path(), dialogs, clock);
}
