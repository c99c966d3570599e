#pragma once

#include <QString>
#include <optional>

// What a configuration transfer moves. The numbers are those the program has always used for
// the transfer in progress (0 when none is).
enum class TransferMode : int {
    Idle = 0,
    UploadChanges = 1,
    UploadConfig = 2,
    UploadLabels = 3,
    Everything = 4,   // download or upload of the chassis the unit reports
    Everything32 = 5, // download or upload of all 32 channels
};

// An upload as an operator or a script names it: a mode, and for the factory defaults the
// 32-channel upload written into the unit's copy areas instead.
struct UploadChoice
{
    TransferMode mode = TransferMode::UploadChanges;
    bool factoryDefaults = false;
};

// "changes", "config", "labels", "all", "all32" or "factory"; nothing for any other word.
std::optional<UploadChoice> uploadChoiceFromName(const QString &name);
// The word of an upload choice, the reverse of the above.
QString uploadChoiceName(const UploadChoice &choice);
