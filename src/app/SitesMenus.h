#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QWidget;

// The menus of the sites window: "&File", "&Site", "&User" and "&Help". Every entry emits its
// own text as the command, as the toolbar buttons do.
class SitesMenus : public QObject
{
    Q_OBJECT
public:
    explicit SitesMenus(QWidget *owner);

    const QList<QMenu *> &menus() const { return m_menus; }
    QAction *entry(const QString &text) const { return m_entries.value(text); }
    // The separator right above an entry, if it has one.
    QAction *separatorAbove(const QString &text) const { return m_separators.value(text); }

signals:
    void commandTriggered(const QString &command);

private:
    QList<QMenu *> m_menus;
    QHash<QString, QAction *> m_entries;
    QHash<QString, QAction *> m_separators;
};
