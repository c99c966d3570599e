/*
 * Formats the caption and the version texts, treating firmware 0.0 as unknown.
 */
#include "AboutText.h"

#include "Program.h"

namespace AboutText {

namespace {

bool unknown(int major, int minor)
{
    return major == 0 && minor == 0;
}

} // namespace

QString caption(int firmwareMajor, int firmwareMinor)
{
    // Example: firmware 3.7 gives "3.07" because the minor is zero-padded to two digits; 0.0 gives
    // "N/A.N/A".
    const QString firmware = unknown(firmwareMajor, firmwareMinor)
                                 ? QStringLiteral("N/A.N/A")
                                 : QStringLiteral("%1.%2").arg(firmwareMajor).arg(firmwareMinor, 2, 10, QLatin1Char('0'));
    return QString::fromLatin1(Program::Title)
           + QStringLiteral("  SW v%1.%2.%3")
                 .arg(Program::versionMajor())
                 .arg(Program::versionMinor())
                 .arg(Program::versionRevision())
           + QStringLiteral("  FW v") + firmware;
}

QString softwareVersion()
{
    return QStringLiteral("Software Version: \r\n\r\nMajor %1\r\nMinor %2\r\nRevision %3")
        .arg(Program::versionMajor())
        .arg(Program::versionMinor())
        .arg(Program::versionRevision());
}

QString firmwareVersion(int firmwareMajor, int firmwareMinor)
{
    // Both parts turn N/A together: 2.0 shows Major 2 and Minor 0, while 0.0 shows N/A twice.
    const bool na = unknown(firmwareMajor, firmwareMinor);
    const QString major = na ? QStringLiteral("N/A") : QString::number(firmwareMajor);
    const QString minor = na ? QStringLiteral("N/A") : QString::number(firmwareMinor);
    return QStringLiteral("Firmware Version: \r\n\r\nMajor ") + major + QStringLiteral("\r\nMinor ") + minor;
}

} // namespace AboutText
