#pragma once

#include "AlarmStack.h"
#include "SiteId.h"

#include <QObject>

class AlarmCenter;
class AlarmSites;
class Clock;

// The alarm viewer's logic: one site's new and saved stacks as last read, and the moves and
// removals of alarms in the unit that its buttons ask for.
class AlarmViewer : public QObject
{
    Q_OBJECT
public:
    enum Mode {
        SaveSelected = 0,
        RemoveSelectedNew = 1,
        RemoveSelectedSaved = 2,
        SaveAll = 3,
        RemoveAll = 4,
    };

    AlarmViewer(AlarmCenter &center, AlarmSites &sites, const Clock &clock, QObject *parent = nullptr);
    ~AlarmViewer() override;

    // Opening: whether the user may change the unit's stacks, then a refresh.
    void open(int userLevel);
    void close();
    bool mayChange() const { return m_mayChange; }

    // Reads the current site's stacks again (when it is connected).
    void refresh();
    // A button: mode, and the selected row of the list it acts on (-1: none).
    void ProcessAlarms(int mode, int selectedRow);

    const AlarmStack &newStack() const { return m_new; }
    const AlarmStack &savedStack() const { return m_saved; }
    QString caption() const { return m_caption; }
    QString info() const { return m_info; }

signals:
    // Caption, label or lists changed.
    void changed();

private:
    void displayStack(SiteId site, bool isNew);
    void UpdateAlarms();
    QString now() const;

    AlarmCenter &m_center;
    AlarmSites &m_sites;
    const Clock &m_clock;
    SiteId m_site = SiteId::None;
    AlarmStack m_new;
    AlarmStack m_saved;
    QString m_caption = QStringLiteral("Alarm Viewer");
    QString m_info = QStringLiteral("Last downloaded");
    bool m_mayChange = false;
};
