#pragma once

#include <QString>

// The texts of the About window. A site that has not connected yet reports firmware 0.0, which
// is shown as "N/A".
namespace AboutText {

QString caption(int firmwareMajor, int firmwareMinor);
QString softwareVersion();
QString firmwareVersion(int firmwareMajor, int firmwareMinor);

} // namespace AboutText
