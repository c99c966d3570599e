#pragma once

#include "ImportState.h"
#include "SiteData.h"

#include <QByteArray>
#include <functional>
#include <optional>

// One record of the site export text: its key, the part of the file it belongs to, and how its
// value is written from a site and read back into one.
struct ExportField
{
    enum class Part { Events, Settings, Configuration, Labels };

    using Writer = std::function<std::optional<QByteArray>(const SiteData &)>; // nullopt: no record
    using Reader = std::function<void(SiteData &, const QByteArray &value, ImportState &)>;

    QByteArray key; // with its brackets
    Part part = Part::Settings;
    bool fullOnly = false; // only in a full export or import (the site file)
    Writer write;          // empty for keys that are read but no longer written
    Reader read;
};
