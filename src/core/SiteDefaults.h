#pragma once

#include "EEPromImage.h"
#include "SEEPromImage.h"
#include "SiteRecord.h"
#include "UnitKind.h"

#include <QString>

// The parts of a new site's settings that depend on the site: its label, its position, the data
// directory and the hardware it is taken to have. A new site's EEPROM image is EEPromImage{}.
class SiteDefaults
{
public:
    // "Site_1" for the first site.
    static QString siteLabel(int siteIndex);

    // Latched-relay labels go to the channels that can latch on `hardwareId`; a site that has not
    // connected yet counts as Korvo hardware.
    static SEEPromImage seepromImage(int siteIndex, int hardwareId = UnitKind::KorvoHardwareId);

    // The texts that name the site take its label from `image`; the software log gets the HTML
    // templates.
    static SiteRecord siteRecord(const SEEPromImage &image, const QString &dataDirectory);

    // <data directory><label> Software Log.html; a path separator in the label cannot lead the
    // file out of the data directory.
    static QString softwareLogFile(const QString &dataDirectory, const QString &siteLabel);
};
