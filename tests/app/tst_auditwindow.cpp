#include "AuditStore.h"
#include "RelayOperation.h"
#include "Relays.h"
#include "SimProcess.h"
#include "SiteAlarms.h"
#include "SitesHome.h"
#include "TestRegistry.h"
#include "frmAuditTrail.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

// The "Audit Trail" window over what an operator did to a simulated unit: its records newest
// first, the filters, the CSV export and the check of the chain.
class AuditWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void showsFiltersAndExportsWhatWasDone()
    {
        SitesHome h;
        h.logIn(QStringLiteral("chief"), 3);
        h.label(0, QStringLiteral("North Pump Station"));
        AuditStore store(h.program().dataDirectory() + QStringLiteral("history.sqlite"), h.program().clock(), {});
        h.program().setAuditTrail(&store);
        h.sites->setAuditTrail(&store);

        SimProcess sim;
        QVERIFY(h.startSerialSim(sim, 1));
        QVERIFY(h.connectSerial(0, 1));
        SitePanel &panel = h.sites->panel(0);
        QTRY_VERIFY_WITH_TIMEOUT(panel.RelayObj(1).RelayRaiseEnable(), 20000);
        // The program's clock moves on while a button is held, as an operator's would.
        const auto holdFor = [&h](int seconds) {
            QTimer::singleShot(50, [&h, seconds] { h.home.clock.advanceSeconds(seconds); });
        };
        holdFor(2);
        panel.RelayObj(2).RelayRaise(300);
        h.home.clock.advanceSeconds(95);
        holdFor(1);
        panel.RelayObj(0).RelayLower(200);
        QCOMPARE(sim.console(QStringLiteral("alarm 2 6")), QStringLiteral("ok"));
        h.home.clock.advanceSeconds(340);
        QVERIFY(h.sites->site(0).alarms().acknowledgeAll());
        QTRY_COMPARE_WITH_TIMEOUT(int(store.records().size()), 3, 20000);
        h.logIn(QStringLiteral("night"), 1);
        h.home.clock.advanceSeconds(3 * 3600);
        panel.RelayObj(3).RelayRaise(200);
        QTRY_COMPARE_WITH_TIMEOUT(int(store.records().size()), 4, 20000);
        h.program().currentUser = QStringLiteral("chief");
        h.sites->UpdateUser();

        h.sites->runCommand(SiteCommand::AuditTrail);
        auto *window = h.main.findChild<frmAuditTrail *>();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->shownRecords(), 4);
        auto *table = window->findChild<QTableWidget *>();
        // Newest first: the night operator's pulse, which the unit refused, since this site holds
        // no access code of the Controller level.
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("night"));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("Controller"));
        QCOMPARE(table->item(0, 5)->text(), QStringLiteral("Relay pulse"));
        QCOMPARE(table->item(0, 7)->text(), QStringLiteral("251 invalid password"));
        QCOMPARE(table->item(1, 5)->text(), QStringLiteral("Alarm acknowledge"));
        // A pulse bears the time of its press, not of the unit's later answer.
        QCOMPARE(table->item(3, 0)->text(), QStringLiteral("2026-12-12 10:00:00"));
        window->resize(1180, 360);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/audit-trail.png")));

        auto *user = window->findChild<QComboBox *>(QStringLiteral("user"));
        user->setCurrentText(QStringLiteral("chief"));
        window->refresh();
        QCOMPARE(window->shownRecords(), 3);
        auto *action = window->findChild<QComboBox *>(QStringLiteral("action"));
        action->setCurrentText(QStringLiteral("Relay pulse"));
        window->refresh();
        QCOMPARE(window->shownRecords(), 2);

        const QString csvPath = h.home.path() + QStringLiteral("/audit.csv");
        h.home.dialogs.chooseFileNext(csvPath);
        window->findChild<QPushButton *>(QStringLiteral("exportCsv"))->click();
        QFile csv(csvPath);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        QCOMPARE(lines.size(), 4); // the header, two records, and the end of the last line
        QCOMPARE(lines[0], QByteArray("id,utc,local time,user,level,site,link,action,parameters,result\r"));
        // Held from the press to the release: the clock moved on after the release, before the
        // unit's answer, and that does not count.
        QVERIFY2(lines[1].startsWith("1,")
                     && lines[1].endsWith(",chief,Super Administrator,North Pump Station,serial COM1,"
                                          "Relay pulse,\"channel 3 raise, held 2.0 s\",1 OK\r"),
                 lines[1].constData());

        // A second "Audit Trail" brings the same window up again with fresh records.
        h.sites->runCommand(SiteCommand::AuditTrail);
        QCOMPARE(h.main.findChildren<frmAuditTrail *>().size(), 1);
        h.program().setAuditTrail(nullptr);
    }
};

KORVO_TEST(AuditWindowTest)
#include "tst_auditwindow.moc"
