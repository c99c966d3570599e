#pragma once

#include "ImageList.h"
#include "SiteCommand.h"

#include <QMap>
#include <QToolBar>

// The main window's toolbar. A press emits the command of the sites window's menu entry the
// button stands for; the sites window runs it with the same checks as the menu.
class MainToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit MainToolBar(QWidget *parent = nullptr);

    // The button standing for a command; the connect button stands for "&Connect".
    QAction *button(SiteCommand command) const { return m_buttons.value(command); }

    // Sets the picture and tooltip of one button.
    void updateButton(SiteCommand command, const QString &tooltip, const QString &image);
    // Shows the connect button as "Connect" or "Disconnect": a press then runs that command,
    // and of the menu entries "&Connect" and "&Disconnect" only that one is usable.
    void showConnectButton(bool showDisconnect);

signals:
    void commandTriggered(SiteCommand command);
    void connectEntriesEnabled(bool connectEnabled, bool disconnectEnabled);

private:
    ImageList m_images;
    QMap<SiteCommand, QAction *> m_buttons;
    bool m_showsDisconnect = false;
};
