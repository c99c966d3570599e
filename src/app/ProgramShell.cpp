#include "ProgramShell.h"

#include "Program.h"
#include "frmDebug.h"
#include "frmMain.h"
#include "modMain.h"

ProgramShell::ProgramShell(Program &program, Dialogs &dialogs, QObject *parent)
    : QObject(parent), m_program(program), m_dialogs(dialogs), m_shutdown(program, [this] { processShutDown(); })
{
    m_hooks.unloadWindows = [this] {
        if (m_debug)
            m_debug->unload();
        if (m_main)
            m_main->unload();
    };
}

ProgramShell::~ProgramShell() = default;

void ProgramShell::start()
{
    if (m_program.debugMode) {
        m_debug = std::make_unique<frmDebug>(m_program.debugTrace(), m_dialogs);
        m_debug->show();
    }
    m_main = std::make_unique<frmMain>(m_program);
    connect(m_main.get(), &frmMain::closeRequested, &m_shutdown, &ShutdownSequence::start);
    m_program.PrintMsg(QStringLiteral("Main"), QStringLiteral("Loading KorvoController software..."));
    m_main->show();
}

void ProgramShell::processShutDown()
{
    modMain::ProcessShutDown(m_program, m_hooks);
    emit finished();
}
