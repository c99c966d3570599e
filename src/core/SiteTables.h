#pragma once

#include "EEPromImage.h"
#include "SEEPromImage.h"
#include "SiteRecord.h"

#include <QString>

// Fill the three per-site entries of site `siteIndex` with the defaults of a new site.
// The site label comes first; the defaults that contain it use it.
struct SiteDefaults
{
    static SiteRecord siteRecord(const QString &siteLabel, const QString &dataDirectory);
    static EEPromImage eepromImage(int hardwareId = 0);
    static SEEPromImage seepromImage(int siteIndex, int hardwareId = 0);
};
