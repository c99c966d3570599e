/*
 * Fills the site-dependent parts of a new site: seepromImage sets the label and latched-relay
 * labels, and siteRecord derives the log file, mail subject and templates from that label.
 */
#include "SiteDefaults.h"

#include "LatchChannels.h"
#include "LogTemplateSets.h"

QString SiteDefaults::siteLabel(int siteIndex)
{
    // Indexes start at 0, so site index 2 is labelled "Site_3".
    return QStringLiteral("Site_") + QString::number(siteIndex + 1);
}

SEEPromImage SiteDefaults::seepromImage(int siteIndex, int hardwareId)
{
    SEEPromImage image;
    image.SiteLabel = siteLabel(siteIndex);
    for (int c = 0; c < ChannelCount; ++c) {
        // On Korvo hardware only channels 6, 7, 14, 15, 22, 23, 30 and 31 get latched labels; the
        // others stay empty.
        if (!LatchChannels::isLatchCapable(hardwareId, c))
            continue;
        const auto i = size_t(c);
        image.LatchedRelayRaiseONLabels[i] = QStringLiteral("Raise Close");
        image.LatchedRelayRaiseOFFLabels[i] = QStringLiteral("Raise Open");
        image.LatchedRelayLowerONLabels[i] = QStringLiteral("Lower Close");
        image.LatchedRelayLowerOFFLabels[i] = QStringLiteral("Lower Open");
    }
    return image;
}

SiteRecord SiteDefaults::siteRecord(const SEEPromImage &image, const QString &dataDirectory)
{
    SiteRecord record;
    record.Logs.SWLogFile = softwareLogFile(dataDirectory, image.SiteLabel);
    record.Logs.SWAutoEmailSubject = QStringLiteral("KorvoController Software Log delivery for ") + image.SiteLabel;
    record.Logs.SWLogFormat = LogTemplateSets::builtIn(LogTemplateSets::HTML);
    return record;
}

QString SiteDefaults::softwareLogFile(const QString &dataDirectory, const QString &siteLabel)
{
    QString name = siteLabel;
    for (QChar &ch : name) {
        // Slashes of either kind and null characters become underscores, so the label "A/B" gives
        // "<data>A_B Software Log.html".
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch.isNull())
            ch = QLatin1Char('_');
    }
    return dataDirectory + name + QStringLiteral(" Software Log.html");
}
