#include "TransferMode.h"

std::optional<UploadChoice> uploadChoiceFromName(const QString &name)
{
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
