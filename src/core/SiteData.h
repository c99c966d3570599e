#pragma once

#include "SiteTables.h"

// Everything the program keeps of one site: its settings and the images of the unit's two
// memories. An import works on a copy and puts it back only once the whole file has been read.
struct SiteData
{
    SiteRecord record;
    EEPromImage eeprom;
    SEEPromImage seeprom;
};
