/*
 * Creates the alarm window on the center's first windowShown and reuses it after that; opens the
 * viewer window on request. The QPointer members turn null when a window is deleted elsewhere, so
 * the next request builds a new one. The windows are created without a Qt parent, which is why the
 * destructor deletes them.
 */
#include "AlarmWindows.h"

#include "AlarmCenter.h"
#include "AlarmViewer.h"
#include "Program.h"
#include "frmAlarm.h"
#include "frmViewAlarms.h"

AlarmWindows::AlarmWindows(Program &program, AlarmCenter &center, AlarmSites &sites, std::function<int()> userLevel,
                           QObject *parent)
    : QObject(parent), m_program(program), m_center(center), m_userLevel(std::move(userLevel)),
      m_viewer(new AlarmViewer(center, sites, program.clock(), this))
{
    connect(&m_center, &AlarmCenter::windowShown, this, &AlarmWindows::showAlarmWindow);
    connect(&m_center, &AlarmCenter::windowClosed, this, &AlarmWindows::closeAlarmWindow);
}

AlarmWindows::~AlarmWindows()
{
    delete m_viewerWindow;
    delete m_alarm;
}

void AlarmWindows::showAlarmWindow(bool focus)
{
    if (!m_alarm) {
        m_alarm = new frmAlarm(m_program, m_center);
        // The alarm window's viewer button leads back here, so the viewer it opens is the one
        // showViewer manages.
        m_alarm->setViewerAction([this] { showViewer(); });
        m_alarm->setMainWindow(m_mainWindow);
    }
    m_alarm->present(focus);
}

void AlarmWindows::closeAlarmWindow()
{
    if (m_alarm)
        m_alarm->close();
}

void AlarmWindows::showViewer()
{
    if (m_viewerWindow) {
        m_viewer->refresh();
        m_viewerWindow->raise();
        m_viewerWindow->activateWindow();
        return;
    }
    // Without a level function the viewer opens with level 0.
    m_viewer->open(m_userLevel ? m_userLevel() : 0);
    m_viewerWindow = new frmViewAlarms(*m_viewer);
    m_viewerWindow->show();
}
