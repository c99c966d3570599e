/*
 * Implements the access-code rules declared alongside: the entries and limits the dialog shows,
 * reading and writing the text the image keeps for each code, the checks on a typed code, and the
 * EEPROM write record for one code. The record's address comes from the unit memory map of the
 * given hardware identifier, so a code whose item that map does not transfer cannot be uploaded at
 * all. Telephone texts carry their level in front of the code, joined by an underscore, and
 * stored() splits what store() joins. closeDecision only reads the image and asks the user; it
 * leaves any saving to the caller.
 */
#include "AccessCodes.h"

#include "AccessCodeRecords.h"
#include "Dialogs.h"
#include "EEPromImage.h"
#include "Program.h"
#include "UnitMemoryMap.h"

namespace AccessCodes {

namespace {

QString title()
{
    return QString::fromLatin1(Program::Title);
}

// Searches only transferItems(), so an item of size 0 or at the map's absent address counts as
// missing; the map is built afresh on each call.
std::optional<MemoryItem> codeItem(int hardwareId, ItemId id)
{
    for (const MemoryItem &item : UnitMemoryMap::eeprom(hardwareId).transferItems()) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

} // namespace

// Entry position equals the code index: three computer or four telephone entries, with the Master
// entry appended at index 3 or 4 (MasterComputerIndex, MasterTelephoneIndex) only when userLevel
// is 3.
QStringList entries(Kind kind, int userLevel)
{
    QStringList list;
    if (kind == Kind::Computer)
        list = {QStringLiteral("Reader Code"), QStringLiteral("Controller Code"), QStringLiteral("Administrator Code")};
    else
        list = {QStringLiteral("Access Code 1"), QStringLiteral("Access Code 2"), QStringLiteral("Access Code 3"),
                QStringLiteral("Access Code 4")};
    if (userLevel == 3)
        list << (kind == Kind::Computer ? QStringLiteral("Master Code") : QStringLiteral("Master Access Code"));
    return list;
}

QStringList telephoneLevels()
{
    // Position is the level number, 0 for No Access up to 4 for Master, so MasterTelephoneLevel
    // selects the last entry.
    return {QStringLiteral("No Access"), QStringLiteral("Reader"), QStringLiteral("Controller"),
            QStringLiteral("Administrator"), QStringLiteral("Master")};
}

int maxLength(Kind kind)
{
    return kind == Kind::Computer ? AccessCodeRecords::MaxComputerCharacters : AccessCodeRecords::MaxTelephoneDigits;
}

bool available(Kind kind, int hardwareId)
{
    // Computer codes are always available; telephone codes only when this hardware identifier's
    // map transfers a DTMFPW item.
    return kind == Kind::Computer || codeItem(hardwareId, ItemId::DTMFPW).has_value();
}

StoredCode stored(const EEPromImage &image, Kind kind, int index)
{
    using namespace AccessCodeRecords;
    // An index outside the code count yields an empty code with level -1 instead of reading past
    // the array.
    if (kind == Kind::Computer)
        return index >= 0 && index < ComputerCodes ? StoredCode{fromStored(image.SERIALPW[size_t(index)]), -1}
                                                   : StoredCode{};
    if (index < 0 || index >= TelephoneCodes)
        return {};
    const QString text = fromStored(image.DTMFPW[size_t(index)]);
    // The first underscore splits level from code: "2_1234" gives code 1234 and level 2, "1234"
    // gives 1234 and -1, and "x_12" gives 12 and -1 because the prefix is not a number.
    const qsizetype separator = text.indexOf(u'_');
    if (separator < 0)
        return {text, -1};
    bool ok = false;
    const int level = text.left(separator).toInt(&ok);
    return {text.mid(separator + 1), ok ? level : -1};
}

void store(EEPromImage &image, Kind kind, int index, const QString &code, int level)
{
    using namespace AccessCodeRecords;
    // An index out of range returns without touching the image.
    if (kind == Kind::Computer) {
        if (index >= 0 && index < ComputerCodes)
            image.SERIALPW[size_t(index)] = toStored(code);
        return;
    }
    if (index >= 0 && index < TelephoneCodes)
        image.DTMFPW[size_t(index)] = toStored(QString::number(level) + u'_' + code);
}

bool masterComputerCodeEmpty(const EEPromImage &image)
{
    return AccessCodeRecords::fromStored(image.SERIALPW[MasterComputerIndex]).isEmpty();
}

bool canSave(const QString &code, const QString &confirmation)
{
    // Two empty boxes are refused even though they match; otherwise the boxes must be equal, so
    // "ab" with "ab" passes and "ab" with "" fails.
    return (!code.isEmpty() || !confirmation.isEmpty()) && code == confirmation;
}

bool canUpload(Kind kind, int index, const QString &storedCode)
{
    // Only the Master computer entry with an empty stored code is refused; every other combination
    // may upload.
    return !(kind == Kind::Computer && index == MasterComputerIndex && storedCode.isEmpty());
}

std::optional<QueuedCommand> UploadDTMFPW(Dialogs &dialogs, int hardwareId, const QString &code, int index, int level)
{
    using namespace AccessCodeRecords;
    // Length and character problems are reported to the user; the map and range checks further
    // down fail silently. An empty telephone code passes both checks.
    if (code.size() > MaxTelephoneDigits) {
        dialogs.message(QStringLiteral("DTMF password must be %1 characters or less.").arg(MaxTelephoneDigits), title(),
                        Dialogs::Icon::Information);
        return std::nullopt;
    }
    for (QChar c : code) {
        if (!(c >= u'0' && c <= u'9') && c != u'*') {
            dialogs.message(QStringLiteral("DTMF Password characters must be 0-9 or *"), title(),
                            Dialogs::Icon::Information);
            return std::nullopt;
        }
    }
    const auto item = codeItem(hardwareId, ItemId::DTMFPW);
    if (!item || index < 0 || index >= TelephoneCodes || level < 0 || level > MasterTelephoneLevel)
        return std::nullopt;
    // The Master index grants MasterTelephoneLevel whatever level was chosen, the same level
    // AccessCodeUpload keeps in the image once the unit takes the write.
    const int grants = index == MasterTelephoneIndex ? MasterTelephoneLevel : level;
    // Each code has its own fixed-size record after the item's start: index 2 writes at the item
    // address plus twice TelephoneRecordSize.
    return QueuedCommand::memory(QueuedCommand::EEPROMWrite, item->address + TelephoneRecordSize * index,
                                 TelephoneRecordSize, telephoneRecord(grants, code));
}

std::optional<QueuedCommand> UploadSerialPW(Dialogs &dialogs, int hardwareId, const QString &code, int index)
{
    using namespace AccessCodeRecords;
    // Unlike a telephone code, an empty computer code is refused here.
    if (code.isEmpty() || code.size() > MaxComputerCharacters) {
        dialogs.message(QStringLiteral("Serial password must be %1 characters or less.  Can not be blank.")
                            .arg(MaxComputerCharacters),
                        title(), Dialogs::Icon::Information);
        return std::nullopt;
    }
    // The unit keeps one byte per character: a character without one would be stored as
    // something else than the image keeps, and requests of that level would then be refused.
    for (QChar c : code) {
        if (c.unicode() == 0 || c.unicode() > 0xFF) {
            dialogs.message(QStringLiteral("Serial password characters must be ANSI characters."), title(),
                            Dialogs::Icon::Information);
            return std::nullopt;
        }
    }
    const auto item = codeItem(hardwareId, ItemId::SERIALPW);
    if (!item || index < 0 || index >= ComputerCodes)
        return std::nullopt;
    // Same layout as telephone codes, with records ComputerRecordSize apart.
    return QueuedCommand::memory(QueuedCommand::EEPROMWrite, item->address + ComputerRecordSize * index,
                                 ComputerRecordSize, computerRecord(code));
}

CloseDecision closeDecision(const EEPromImage &image, bool saveOnlyEnabled, Dialogs &dialogs)
{
    // With a Master computer code in the image the dialog closes without asking.
    if (!masterComputerCodeEmpty(image))
        return CloseDecision::Close;
    if (saveOnlyEnabled)
        return CloseDecision::SaveThenClose;
    // Only when Save Only cannot run is the user asked: yes closes without a Master code, no keeps
    // the dialog open.
    return dialogs.question(
               QStringLiteral("No SUPER admin password selected, are you sure you want to continue without one?"),
               title())
        ? CloseDecision::Close
        : CloseDecision::Stay;
}

} // namespace AccessCodes
