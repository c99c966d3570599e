#include "FirmwareVersion.h"

#include <QList>

namespace {

// Reads the leading decimal digits of a text, as the unit's own number parsing does: "05" is 5,
// "3x" is 3, anything without a leading digit is 0.
int leadingNumber(const QByteArray &text)
{
    int value = 0;
    for (char c : text.trimmed()) {
        if (c < '0' || c > '9' || value > 100000)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

FirmwareVersion FirmwareVersion::parse(const QByteArray &data)
{
    const QList<QByteArray> parts = data.split('.');
    FirmwareVersion version;
    if (parts.size() == 3 && !parts[2].isEmpty())
        version.hardwareId = quint8(quint8(parts[2].at(0)) >> 4);
    version.major = leadingNumber(parts.value(0));
    version.minor = leadingNumber(parts.value(1));
    return version;
}
