/*
 * Maps the words an operator or script uses for uploads to UploadChoice values, and back.
 * "factory" and "all32" share the 32-channel mode and differ only in the factoryDefaults flag, so
 * a round trip keeps them apart. Idle has no word.
 */
#include "TransferMode.h"

std::optional<UploadChoice> uploadChoiceFromName(const QString &name)
{
    // Matching is exact and case-sensitive, so "Changes" or " changes" gives nullopt.
    if (name == QLatin1String("changes"))
        return UploadChoice{TransferMode::UploadChanges, false};
    if (name == QLatin1String("config"))
        return UploadChoice{TransferMode::UploadConfig, false};
    if (name == QLatin1String("labels"))
        return UploadChoice{TransferMode::UploadLabels, false};
    if (name == QLatin1String("all"))
        return UploadChoice{TransferMode::Everything, false};
    if (name == QLatin1String("all32"))
        return UploadChoice{TransferMode::Everything32, false};
    if (name == QLatin1String("factory"))
        return UploadChoice{TransferMode::Everything32, true};
    return std::nullopt;
}

QString uploadChoiceName(const UploadChoice &choice)
{
    switch (choice.mode) {
    case TransferMode::UploadChanges: return QStringLiteral("changes");
    case TransferMode::UploadConfig: return QStringLiteral("config");
    case TransferMode::UploadLabels: return QStringLiteral("labels");
    case TransferMode::Everything: return QStringLiteral("all");
    // The flag is read only for the 32-channel mode. For any other mode a set flag is dropped, so
    // {UploadConfig, true} comes back as "config".
    case TransferMode::Everything32: return choice.factoryDefaults ? QStringLiteral("factory") : QStringLiteral("all32");
    case TransferMode::Idle: break;
    }
    // Idle gives an empty string, and uploadChoiceFromName turns that back into nullopt.
    return QString();
}
