#pragma once

#include "ShutdownHooks.h"
#include "ShutdownSequence.h"

#include <QObject>
#include <memory>

class Dialogs;
class Program;
class frmDebug;
class frmMain;

// The running program's windows from start to end: the debug window when debugging, the main
// window, and the shutdown that the main window's close button starts.
class ProgramShell : public QObject
{
    Q_OBJECT
public:
    ProgramShell(Program &program, Dialogs &dialogs, QObject *parent = nullptr);
    ~ProgramShell() override;

    // Shows the windows and logs the start.
    void start();

    frmMain *mainWindow() const { return m_main.get(); }
    frmDebug *debugWindow() const { return m_debug.get(); }
    ShutdownSequence &shutdown() { return m_shutdown; }
    // The save and unload steps of the end; each part of the program fills its own.
    ShutdownHooks &shutdownHooks() { return m_hooks; }

signals:
    // Everything is saved and unloaded: the process may end.
    void finished();

private:
    void processShutDown();

    Program &m_program;
    Dialogs &m_dialogs;
    std::unique_ptr<frmDebug> m_debug;
    std::unique_ptr<frmMain> m_main;
    ShutdownHooks m_hooks;
    ShutdownSequence m_shutdown;
};
