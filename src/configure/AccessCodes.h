#pragma once

#include "QueuedCommand.h"

#include <QString>
#include <QStringList>
#include <optional>

class Dialogs;
struct EEPromImage;

// The rules of the unit's own access codes: which codes a user may see, how a code is checked
// before it goes to the unit, the record that writes it and the text the image keeps of it.
//
// Computer codes guard every request over the links, one per program access level (index =
// level). Telephone codes guard the unit's telephone menus, each with the level it grants.
namespace AccessCodes {

enum class Kind { Computer = 0, Telephone = 1 };

inline constexpr int MasterComputerIndex = 3;
inline constexpr int MasterTelephoneIndex = 4;
inline constexpr int MasterTelephoneLevel = 4;

// The list entries of a kind; the Master entry (the last code) only for a Super Administrator.
QStringList entries(Kind kind, int userLevel);
// "No Access", "Reader", "Controller", "Administrator", "Master".
QStringList telephoneLevels();
int maxLength(Kind kind);
// An LM6 unit keeps no telephone codes: their records would lie beyond its EEPROM.
bool available(Kind kind, int hardwareId);

// What the image holds for an entry. `level` is the telephone level, or -1 when the text
// carries none (computer codes, or a telephone text without "_").
struct StoredCode
{
    QString code;
    int level = -1;
};
StoredCode stored(const EEPromImage &image, Kind kind, int index);
// Keeps the code (and for a telephone code its level) Base64-encoded in the image.
void store(EEPromImage &image, Kind kind, int index, const QString &code, int level);
bool masterComputerCodeEmpty(const EEPromImage &image);

// "Save Only" is offered exactly when a code was typed and both boxes agree.
bool canSave(const QString &code, const QString &confirmation);
// "Upload and Save" is refused for an empty Master computer code: the unit would be left
// without one.
bool canUpload(Kind kind, int index, const QString &storedCode);

// The EEPROM write of one telephone code, or nullopt after telling the user why the code is
// refused. The Master entry always grants the Master level.
std::optional<QueuedCommand> UploadDTMFPW(Dialogs &dialogs, int hardwareId, const QString &code, int index, int level);
std::optional<QueuedCommand> UploadSerialPW(Dialogs &dialogs, int hardwareId, const QString &code, int index);

enum class CloseDecision { Close, SaveThenClose, Stay };
// Closing while the image has no Master computer code: what was typed is saved when it can be,
// otherwise the user confirms going on without one.
CloseDecision closeDecision(const EEPromImage &image, bool saveOnlyEnabled, Dialogs &dialogs);

} // namespace AccessCodes
