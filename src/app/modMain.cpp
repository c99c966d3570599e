/*
 * Marks the program as shutting down and then runs the shutdown hooks in a fixed order, saving the
 * workspace and users before any window is unloaded. Hooks that are empty are skipped.
 */
#include "modMain.h"

#include "ErrorTrap.h"
#include "Program.h"
#include "ShutdownHooks.h"

namespace modMain {

void ProcessShutDown(Program &program, const ShutdownHooks &hooks)
{
    program.shuttingDown = true;
    for (const std::function<void()> *step :
         {&hooks.saveWorkspace, &hooks.saveUsers, &hooks.unloadConfigurationDialog, &hooks.removeSiteTabs,
          &hooks.closeMeterWindows, &hooks.unloadWindows}) {
        if (*step)
            ErrorTrap::guard(program, *step);
    }
}

} // namespace modMain
