#pragma once

#include "TransferMode.h"

#include <QList>
#include <QString>

// The entries of the configuration dialog's "Upload" menu, in order.
struct UploadMenuEntry
{
    QString caption;
    UploadChoice choice;
    bool separatorAfter = false;
};

// The factory-default upload is offered only to a press made with Shift and Control held, and
// only for a Korvo unit.
QList<UploadMenuEntry> uploadMenuEntries(bool shiftAndControl, int hardwareId);
