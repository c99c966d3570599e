#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include <functional>

class AlarmCenter;
class Program;
class QLabel;

class QTreeWidget;
class QTreeWidgetItem;

// "Korvo Alarms": the always-on-top list of every alarm and lost line of all sites, with where
// its e-mails stand. It comes up beside the main window, clear of its menus and toolbar; the
// operator may hide it, and the next alarm brings it back.
class frmAlarm : public QWidget
{
    Q_OBJECT
public:
    frmAlarm(Program &program, AlarmCenter &center, QWidget *parent = nullptr);

    // A click on an alarm row: opens the viewer, or refreshes it when open.
    void setViewerAction(std::function<void()> showOrRefreshViewer) { m_viewer = std::move(showOrRefreshViewer); }
    // The window whose commands it keeps clear of when it comes up.
    void setMainWindow(QMainWindow *main) { m_mainWindow = main; }
    QTreeWidget *list() const { return m_list; }
    QLabel *feedbackLabel() const { return m_feedback; }
    // Shows the window on top (and gives it the focus when `focus`).
    void present(bool focus);

    void rowClicked(QTreeWidgetItem *item);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void fillRows();
    void place();

    Program &m_program;
    AlarmCenter &m_center;
    QTreeWidget *m_list;
    QLabel *m_feedback;
    std::function<void()> m_viewer;
    QPointer<QMainWindow> m_mainWindow;
};
