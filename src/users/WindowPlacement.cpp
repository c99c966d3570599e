/*
 * Centres a window's frame, title bar included, on its screen's available area, leaving out space
 * such as taskbars. A window without a screen stays where it is.
 */
#include "WindowPlacement.h"

#include <QScreen>
#include <QWidget>

namespace WindowPlacement {

void centreOnScreen(QWidget &window)
{
    if (const QScreen *screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

} // namespace WindowPlacement
