/*
 * Sets the program's popup flag while a modal menu is open and clears it once exec returns.
 */
#include "PopupDisplay.h"

#include "Program.h"

#include <QMenu>

namespace PopupDisplay {

void show(Program &program, QMenu &menu, const QPoint &at)
{
    program.PopupMenuShowing = true;
    menu.exec(at);
    program.PopupMenuShowing = false;
}

} // namespace PopupDisplay
