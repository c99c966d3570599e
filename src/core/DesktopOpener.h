#pragma once

#include <QString>
#include <functional>

// Opens a file with the program the desktop assigns to its type (xdg-open) and says in words
// when nothing could: a file that is not there, no xdg-open, no program for the file's type.
// The answer comes from the event loop once the launcher has ended; success says nothing.
namespace DesktopOpener {

void open(const QString &path, std::function<void(const QString &why)> failed,
          const QString &launcher = QStringLiteral("xdg-open"));

} // namespace DesktopOpener
