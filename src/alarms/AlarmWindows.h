#pragma once

#include "frmAlarm.h"
#include "frmViewAlarms.h"

#include <QObject>
#include <QPointer>
#include <functional>

class AlarmCenter;
class AlarmSites;
class AlarmViewer;
class Program;


// The alarm window and the alarm viewer: the alarm window comes with the first alarm and goes
// with the last; the viewer opens on request.
class AlarmWindows : public QObject
{
    Q_OBJECT
public:
    // `userLevel` answers the logged-in user's access level when the viewer opens.
    AlarmWindows(Program &program, AlarmCenter &center, AlarmSites &sites, std::function<int()> userLevel,
                 QObject *parent = nullptr);
    ~AlarmWindows() override;

    // The alarm window keeps clear of this window's commands.
    void setMainWindow(QMainWindow *main) { m_mainWindow = main; }
    frmAlarm *alarmWindow() const { return m_alarm; }
    frmViewAlarms *viewerWindow() const { return m_viewerWindow; }
    // Opens the viewer, or refreshes it when it is open.
    void showViewer();

private:
    void showAlarmWindow(bool focus);
    void closeAlarmWindow();

    Program &m_program;
    AlarmCenter &m_center;
    std::function<int()> m_userLevel;
    AlarmViewer *m_viewer;
    QPointer<QMainWindow> m_mainWindow;
    QPointer<frmAlarm> m_alarm;
    QPointer<frmViewAlarms> m_viewerWindow;
};
