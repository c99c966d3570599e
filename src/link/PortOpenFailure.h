#pragma once

#include "SerialLineHolder.h"
#include "vqCommExport.h"

#include <QString>

// Why a serial line would not open, in words an operator can act on: the system's reason, the
// device, and the remedy where one is known.
struct VQCOMM_EXPORT PortOpenFailure
{
    QString device;
    int port = 0;            // the port number that led to the device; 0 for a device named outright
    int error = 0;           // the errno of the failed open; 0 when the reason is only `detail`
    QString detail;          // the serial port class's own words when it gave no errno
    QString deviceGroup;     // the group owning the device node ("dialout")
    SerialLineHolder holder; // who holds the line, when another program does

    bool isEmpty() const { return device.isEmpty(); }
    // "COM3 (/dev/ttyUSB0): Permission denied; add the user to the dialout group ...", or
    // "/dev/ttyUSB0: ..." for a device named outright.
    QString text() const;
    // Only the reason and the remedy, for a message that names the device itself.
    QString reason() const;
};
