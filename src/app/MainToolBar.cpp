/*
 * Builds the main toolbar from the ToolbarButtons table, with one action per command kept in
 * m_buttons and pictures from the toolbar ImageList. Connect and disconnect share one button.
 * showConnectButton changes its picture, text and a flag, and each press reads that flag to choose
 * which command to emit.
 */
#include "MainToolBar.h"

#include "ToolbarButtons.h"

#include <QAction>

MainToolBar::MainToolBar(QWidget *parent) : QToolBar(parent), m_images(ImageList::toolbar())
{
    setObjectName(QStringLiteral("ToolBar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(24, 24));

    for (const ToolbarButton &b : ToolbarButtons::all()) {
        if (b.separatorBefore)
            addSeparator();
        QAction *action = addAction(b.tooltip);
        action->setObjectName(SiteCommands::toolbarKey(b.command));
        m_buttons.insert(b.command, action);
        updateButton(b.command, b.tooltip, b.image);
        const SiteCommand command = b.command;
        connect(action, &QAction::triggered, this, [this, command] {
            // The flag is read at press time, so the latest showConnectButton call decides: while
            // it is set, a Connect press emits Disconnect.
            const bool disconnects = command == SiteCommand::Connect && m_showsDisconnect;
            emit commandTriggered(disconnects ? SiteCommand::Disconnect : command);
        });
    }
}

void MainToolBar::updateButton(SiteCommand command, const QString &tooltip, const QString &image)
{
    QAction *action = button(command);
    // A command without a button is ignored.
    if (!action)
        return;
    action->setIcon(QIcon(m_images.image(image)));
    action->setText(tooltip);
    action->setToolTip(tooltip);
    // The button's description, read by assistive tools, always equals its tooltip.
    action->setWhatsThis(tooltip);
}

void MainToolBar::showConnectButton(bool showDisconnect)
{
    m_showsDisconnect = showDisconnect;
    if (showDisconnect)
        updateButton(SiteCommand::Connect, QStringLiteral("Disconnect"), QStringLiteral("disconnect"));
    else
        updateButton(SiteCommand::Connect, QStringLiteral("Connect"), QStringLiteral("connect"));
    // Exactly one of the two menu entries is reported as usable.
    emit connectEntriesEnabled(!showDisconnect, showDisconnect);
}
