#include "SiteTables.h"

SiteRecord SiteDefaults::siteRecord(const QString &, const QString &)
{
    return SiteRecord{};
}

EEPromImage SiteDefaults::eepromImage(int)
{
    return EEPromImage{};
}

SEEPromImage SiteDefaults::seepromImage(int siteIndex, int)
{
    SEEPromImage image;
    image.SiteLabel = QStringLiteral("Site_") + QString::number(siteIndex + 1);
    return image;
}
