#pragma once

#include "MultiViewTable.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QWidget>
#include <functional>

class Program;
class QGroupBox;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class Site;
class SiteDirectory;

// "Multi Meter View": every site in one list, a row per site and channel group or a row per
// channel, with alarms, readings, status inputs and relay states as text and a coloured icon per
// row. The rows and their texts come from MultiViewTable; this window shows them and follows the
// sites' polls.
class frmMultiView : public QWidget
{
    Q_OBJECT
public:
    // The status pictures keyed "black", "green", "yellow" and "red" (the main window's).
    using StatusImages = std::function<QPixmap(const QString &key)>;
    enum Column { NameColumn, AlarmColumn, MeterColumn, StatusColumn, RelayColumn, ColumnCount };

    frmMultiView(Program &program, SiteDirectory &sites, StatusImages images, QWidget *parent = nullptr);

    MultiViewTable::Style displayStyle() const { return m_table.style(); }
    void setDisplayStyle(MultiViewTable::Style style);
    // Rebuilds every row from the sites as they are now.
    void UpdateTable();
    // The rows must be rebuilt before the next refresh (the sites changed).
    void setChangeDisplay() { m_changeDisplay = true; }
    bool changeDisplay() const { return m_changeDisplay; }
    // True while the view is open and its rows are built.
    bool viewReady() const { return m_viewReady; }
    // Writes the polled group of the site at `site` (its place in the sites window) into its rows.
    void refreshGroup(int site, int group);
    void UpdateStatusColor(int row);

    const QTreeWidget &list() const { return *m_list; }
    const QRadioButton &sitePerRowButton() const { return *m_sitePerRow; }
    const QRadioButton &channelPerRowButton() const { return *m_channelPerRow; }
    // The key of the icon a row shows; empty for none.
    QString rowIcon(int row) const;
    // How many cell texts and icons the refreshes have written (a refresh writes only changes).
    int cellWrites() const { return m_cellWrites; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void sizeToContent();
    void styleChosen(MultiViewTable::Style style);
    void followSites();
    void siteStatusChanged(const Site *site);
    int indexOf(const Site *site) const;
    void writeCells(const QList<int> &rows);
    void setIcon(QTreeWidgetItem *item, const QString &key);
    void itemDoubleClicked();
    void layOut();

    Program &m_program;
    SiteDirectory &m_sites;
    StatusImages m_images;
    QHash<QString, QIcon> m_icons;
    MultiViewTable m_table;
    QGroupBox *m_frame;
    QRadioButton *m_sitePerRow;
    QRadioButton *m_channelPerRow;
    QTreeWidget *m_list;
    int m_narrowestSharedColumn = 0;
    bool m_viewReady = false;
    bool m_changeDisplay = true;
    int m_cellWrites = 0;
    QList<QMetaObject::Connection> m_siteConnections;
    QHash<const Site *, bool> m_online;
};
