#include "SitesHome.h"
#include "TestRegistry.h"
#include "frmEvents.h"

#include <QTest>
#include <QTreeWidget>

// The sites window's "Event Scheduler" command opens the scheduler for the selected site, for
// administrators only.
class EventSchedulerCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void opensForTheSelectedSite()
    {
        SitesHome h;
        h.logIn(QStringLiteral("admin"), 2);
        h.sites->addSite(false);
        h.program().siteData(1).seeprom.Events[6].Enabled = UnitEvent::EnabledValue;
        h.sites->selectSite(1);
        h.sites->runCommand(SiteCommand::EventScheduler);
        QPointer<frmEvents> window = h.sites->eventScheduler();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Event Scheduler"));
        QCOMPARE(&window->site(), &h.sites->site(1));
        QCOMPARE(window->lstEvents->topLevelItem(6)->checkState(frmEvents::ColNumber), Qt::Checked);

        // Another site's command closes it (saving its grids) and opens that site's.
        h.sites->selectSite(0);
        h.sites->runCommand(SiteCommand::EventScheduler);
        QVERIFY(h.sites->eventScheduler() != window.data());
        QVERIFY(!window || !window->isVisible());
        QCOMPARE(&h.sites->eventScheduler()->site(), &h.sites->site(0));

        // The site leaving takes its scheduler with it.
        h.sites->selectSite(1);
        h.sites->runCommand(SiteCommand::EventScheduler);
        QCOMPARE(&h.sites->eventScheduler()->site(), &h.sites->site(1));
        h.sites->removeSite(1, false);
        QVERIFY(!h.sites->eventScheduler());
    }

    void notForControllers()
    {
        SitesHome h;
        h.logIn(QStringLiteral("operator"), 1);
        h.sites->runCommand(SiteCommand::EventScheduler);
        QVERIFY(!h.sites->eventScheduler());
    }
};

KORVO_TEST(EventSchedulerCommandTest)
#include "tst_eventscheduler.moc"
