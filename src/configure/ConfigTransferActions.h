#pragma once

#include "TransferMode.h"

// What the configuration dialog asks of the transfer engine. The dialog builds the menus and
// the questions; the engine moves the bytes and reports back through the dialog's own methods.
class ConfigTransferActions
{
public:
    virtual ~ConfigTransferActions() = default;

    // Download of the chassis the unit reports (Everything) or of all 32 channels (Everything32).
    virtual void download(TransferMode mode) = 0;
    virtual void upload(UploadChoice choice) = 0;
    // True when the images differ from the snapshot taken after the last transfer.
    virtual bool dataNeedsUpload() = 0;
    virtual void takeSnapshot() = 0;
    // The advanced commands: 0 reboot, 1 factory reset, 2 firmware upgrade, 3 chassis detection.
    virtual void advanced(int index) = 0;
    // A transfer is running (the dialog's Save & Close waits for it).
    virtual bool busy() const = 0;
};
