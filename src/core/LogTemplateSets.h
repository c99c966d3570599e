#pragma once

#include "SiteLogs.h"

#include <QString>
#include <array>

struct SEEPromImage;

// The built-in sets of software-log templates ("VQ Default", "CSV" and "HTML"), in the order of
// SiteLogs::Template.
namespace LogTemplateSets {

enum Set { VQDefault = 0, CSV = 1, HTML = 2 };

using Templates = std::array<QString, SiteLogs::TemplateCount>;

// The HTML set's log header names every channel of the unit (8 per chassis) by the site's
// current meter and status labels; the other sets do not depend on the site.
Templates builtIn(Set set, const SEEPromImage &labels, int expansions);

// The log file a set writes to: the HTML set wants a name ending in "html", the others give such
// a name ".rtf"; folder and base name stay.
QString logFileFor(Set set, const QString &path);

} // namespace LogTemplateSets
