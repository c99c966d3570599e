#pragma once

#include <QString>

// Which program folder a program opens when the command line names none.
namespace ProgramHome {

// The executable's own folder where it can be written (a build tree, an unpacked copy: the data
// sits beside the program), else the user's data folder, as for a program installed under /usr.
QString chosen(const QString &executableFolder);

// $XDG_DATA_HOME/KorvoController (by default ~/.local/share/KorvoController).
QString userDataFolder();

} // namespace ProgramHome
