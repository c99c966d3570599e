#pragma once

#include <QByteArray>

// The firmware version text a unit answers: "major.minor", optionally followed by "." and one
// character whose high nibble is the hardware identity (0 for the main model, 8 for LM6).
struct FirmwareVersion
{
    int major = 0;
    int minor = 0;
    quint8 hardwareId = 0;

    static FirmwareVersion parse(const QByteArray &data);
};
