#pragma once

#include <QString>

// The program's image of one unit's serial EEPROM.
struct SEEPromImage
{
    QString SiteLabel;
};
