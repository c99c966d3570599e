#pragma once

#include "SiteTables.h"

// One site's entries of the three per-site tables, taken together so that an import can work
// on a copy and put it back only once the whole file has been read.
struct SiteData
{
    SiteRecord record;
    EEPromImage eeprom;
    SEEPromImage seeprom;
};
