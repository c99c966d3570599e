#pragma once

#include <QCursor>
#include <QPoint>

class Program;
class QMenu;

namespace PopupDisplay {

// Shows `menu` at `at` and returns when it has closed. Meanwhile the program's popup flag is set,
// so the polling timers and instruments keep still while the user chooses.
void show(Program &program, QMenu &menu, const QPoint &at = QCursor::pos());

} // namespace PopupDisplay
