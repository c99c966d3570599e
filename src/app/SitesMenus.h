#pragma once

#include "SiteCommand.h"

#include <QList>
#include <QMap>
#include <QObject>

class QAction;
class QMenu;
class QWidget;

// The menus of the sites window: "&File", "&Site", "&User" and "&Help". Every entry emits its
// own command, as the toolbar buttons do.
class SitesMenus : public QObject
{
    Q_OBJECT
public:
    explicit SitesMenus(QWidget *owner);

    const QList<QMenu *> &menus() const { return m_menus; }
    QAction *entry(SiteCommand command) const { return m_entries.value(command); }
    // The separator right above an entry, if it has one.
    QAction *separatorAbove(SiteCommand command) const { return m_separators.value(command); }

signals:
    void commandTriggered(SiteCommand command);

private:
    QList<QMenu *> m_menus;
    QMap<SiteCommand, QAction *> m_entries;
    QMap<SiteCommand, QAction *> m_separators;
};
