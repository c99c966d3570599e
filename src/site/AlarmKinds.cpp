#include "AlarmKinds.h"

#include <array>

namespace AlarmKinds {

namespace {

struct Kind
{
    quint8 unitType;
    int kind;
    const char *description;
    Level level;
    Source source;
};

constexpr std::array<Kind, 6> kinds = {{
    {1, MeterLowWarning, "Meter Low Warning Alarm", Level::Warning, Source::Meter},
    {2, MeterHighWarning, "Meter High Warning Alarm", Level::Warning, Source::Meter},
    {3, MeterLowCritical, "Meter Low Critical Alarm", Level::Critical, Source::Meter},
    {4, MeterHighCritical, "Meter High Critical Alarm", Level::Critical, Source::Meter},
    {5, StatusWarning, "Status Warning Alarm", Level::Warning, Source::Status},
    {6, StatusCritical, "Status Critical Alarm", Level::Critical, Source::Status},
}};

} // namespace

UnitType fromUnitType(quint8 type)
{
    for (const Kind &k : kinds) {
        if (k.unitType == type)
            return {k.kind, QString::fromLatin1(k.description), k.level, k.source};
    }
    return {type >= '0' && type <= '9' ? type - '0' : 0, QString(), Level::NoAlarm, Source::Unknown};
}

QString description(int kind)
{
    for (const Kind &k : kinds) {
        if (k.kind == kind)
            return QString::fromLatin1(k.description);
    }
    return QString();
}

int logSymbolIndex(int kind)
{
    // The markers are kept in the order low critical, high critical, status critical, low
    // warning, high warning, status warning; codes 2 and 5 (the active-alarm codes of a meter)
    // share the high ones.
    switch (kind) {
    case MeterLowCritical: return 0;
    case MeterHighCritical:
    case MeterCriticalActive: return 1;
    case StatusCritical: return 2;
    case MeterLowWarning: return 3;
    case MeterHighWarning:
    case MeterWarningActive: return 4;
    case StatusWarning: return 5;
    default: return -1;
    }
}

} // namespace AlarmKinds
