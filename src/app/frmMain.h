#pragma once

#include "ImageList.h"
#include "SiteCommand.h"
#include "Twips.h"

#include <QMainWindow>
#include <functional>

class LogPanel;
class MainStatusBar;
class MainToolBar;
class MessageLogView;
class Program;
class QMdiArea;
class QMenu;
class QTreeWidget;

// The program's main window: toolbar, the area that holds the sites window, the message log and
// script status lists above the status bar.
//
// The close button does not close it: it asks for the shutdown (closeRequested), which stops the
// sites and saves before the window goes; the shutdown then unloads it.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    // Never smaller than this while the program runs (7000 x 5000 twips).
    static constexpr int MinimumWidth = Twips::toWholePixels(7000);
    static constexpr int MinimumHeight = Twips::toWholePixels(5000);

    explicit frmMain(Program &program, QWidget *parent = nullptr);

    MainToolBar *toolBar() const { return m_toolBar; }
    MainStatusBar *statusPanels() const { return m_statusBar; }
    QMdiArea *mdiArea() const { return m_mdiArea; }
    MessageLogView *messageList() const;
    QTreeWidget *scriptsList() const;
    QWidget *logContainer() const;
    QMenu *logMenu() const { return m_mnuLog; }
    const ImageList &statusImages() const { return m_imgStatus; }

    // The connect button update: "Connect" or "Disconnect" on the toolbar's connect button, and
    // the matching one of the menu entries "&Connect" and "&Disconnect" usable.
    void updateConnectButton(bool showDisconnect);
    void ShowProgressBar(int remaining, int total);
    void setUserName(const QString &name);
    // After a workspace has been loaded or saved.
    void setWorkspaceCaption(const QString &workspacePath);

    // While it answers true (a site file is being enciphered) the close button is refused.
    void setSaveInProgressCheck(std::function<bool()> check) { m_saveInProgress = std::move(check); }
    void releaseSizeLimits();
    void toggleLogContainer();
    // The program's own close, the last step of the shutdown: goes through at once.
    void unload();

signals:
    void commandTriggered(SiteCommand command);
    void connectEntriesEnabled(bool connectEnabled, bool disconnectEnabled);
    // The user pressed the close button and no save is running: start the shutdown.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void placeOnScreen();

    Program &m_program;
    ImageList m_imgStatus;
    MainToolBar *m_toolBar;
    MainStatusBar *m_statusBar;
    QMdiArea *m_mdiArea;
    LogPanel *m_picLogContainer;
    QMenu *m_mnuLog;
    std::function<bool()> m_saveInProgress;
    bool m_unloading = false;
};
