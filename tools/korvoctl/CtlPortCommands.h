#pragma once

#include <QTextStream>

class Program;
struct PortChoice;

// korvoctl's `ports`: the serial ports the program offers, one a line, for people and scripts:
//   COM3 /dev/serial/by-id/usb-X-if00-port0 -> /dev/ttyUSB7 description="..." manufacturer="..." serial="..."
// The first field is the port's number ("-" for a port never chosen, which gets one when a site
// picks it), then the kept path, then "-> DEVICE" when the path is a
// link, then the three fields in double quotes (a quote or backslash inside escaped with a
// backslash; empty when unknown) and " missing" for a kept number whose device is not there.
class CtlPortCommands
{
public:
    CtlPortCommands(const Program &program, QTextStream &out);

    static bool handles(const QString &command) { return command == QLatin1String("ports"); }
    int run();

    static QString line(const PortChoice &choice);

private:
    const Program &m_program;
    QTextStream &m_out;
};
