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
        action->setObjectName(b.key);
        m_buttons.insert(b.key, action);
        m_commands.insert(b.key, b.command);
        updateButton(b.key, b.tooltip, b.image);
        const QString key = b.key;
        connect(action, &QAction::triggered, this, [this, key] { emit commandTriggered(commandOf(key)); });
    }
}

QString MainToolBar::commandOf(const QString &key) const
{
    if (key == QLatin1String(ToolbarButtons::ConnectKey))
        return ToolbarButtons::connectCommandFor(imageOf(key));
    return m_commands.value(key);
}

void MainToolBar::updateButton(const QString &key, const QString &tooltip, const QString &image)
{
    QAction *action = button(key);
    if (!action)
        return;
    m_imageKeys.insert(key, image);
    action->setIcon(QIcon(m_images.image(image)));
    action->setText(tooltip);
    action->setToolTip(tooltip);
    // The button's description, read by assistive tools, always equals its tooltip.
    action->setWhatsThis(tooltip);
    if (key == QLatin1String(ToolbarButtons::ConnectKey)) {
        const bool connectEnabled = tooltip == QLatin1String("Connect");
        emit connectEntriesEnabled(connectEnabled, !connectEnabled);
    }
}
