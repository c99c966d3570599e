/*
 * Lists the upload menu's captions, each with the choice it triggers, in the order the caller adds
 * them as actions.
 */
#include "UploadMenu.h"

#include "UnitKind.h"

QList<UploadMenuEntry> uploadMenuEntries(bool shiftAndControl, int hardwareId)
{
    QList<UploadMenuEntry> entries{
        {QStringLiteral("Upload Config Only"), {TransferMode::UploadConfig, false}},
        {QStringLiteral("Upload Labels Only"), {TransferMode::UploadLabels, false}, true},
        {QStringLiteral("Upload Changes Only"), {TransferMode::UploadChanges, false}, true},
        {QStringLiteral("Upload Everything"), {TransferMode::Everything, false}},
        {QStringLiteral("Upload Everything (32 Channels)"), {TransferMode::Everything32, false}},
    };
    // The extra entry needs both the modifier flag and a hardware id that the UnitKind check
    // accepts. It reuses the 32-channel mode with factoryDefaults set.
    if (shiftAndControl && UnitKind::isKorvo(hardwareId))
        entries << UploadMenuEntry{QStringLiteral("Upload Factory Defaults"), {TransferMode::Everything32, true}};
    return entries;
}
