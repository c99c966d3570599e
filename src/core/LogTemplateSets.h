#pragma once

#include "SiteLogs.h"

#include <QString>
#include <array>

// The built-in sets of software-log templates ("VQ Default", "CSV" and "HTML"), in the order of
// SiteLogs::Template.
namespace LogTemplateSets {

enum Set { VQDefault = 0, CSV = 1, HTML = 2 };

using Templates = std::array<QString, SiteLogs::TemplateCount>;

// In the Log Header, the column names of every logged channel: the Data template with each
// value placeholder turned into its name, once per channel an entry carries.
inline const QString ChannelNames = QStringLiteral("%channelnames");

// The HTML set's Log Header names its columns through ChannelNames, so they follow the channels
// and labels of the unit when the log file is begun.
Templates builtIn(Set set);

// A Log Header of the HTML set as earlier versions made it (the labels of a fixed number of
// channels written in) becomes the present one, so its columns follow the logged channels too;
// any other header stays as it is.
QString currentLogHeader(const QString &logHeader);

// The log file a set writes to: the HTML set wants a name ending in "html", the others give such
// a name ".rtf"; folder and base name stay.
QString logFileFor(Set set, const QString &path);

} // namespace LogTemplateSets
