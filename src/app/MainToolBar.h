#pragma once

#include "ImageList.h"

#include <QHash>
#include <QToolBar>

// The main window's toolbar. A press emits the command text of the sites window's menu entry
// the button stands for; the sites window runs it with the same checks as the menu.
class MainToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit MainToolBar(QWidget *parent = nullptr);

    QAction *button(const QString &key) const { return m_buttons.value(key); }
    QString imageOf(const QString &key) const { return m_imageKeys.value(key); }
    QString commandOf(const QString &key) const;

    // Sets the picture and tooltip of one button. For the connect button it also decides which
    // of the menu entries "&Connect" and "&Disconnect" is usable.
    void updateButton(const QString &key, const QString &tooltip, const QString &image);

signals:
    void commandTriggered(const QString &command);
    void connectEntriesEnabled(bool connectEnabled, bool disconnectEnabled);

private:
    ImageList m_images;
    QHash<QString, QAction *> m_buttons;
    QHash<QString, QString> m_imageKeys;
    QHash<QString, QString> m_commands;
};
