#include "ConfigTransfer.h"
#include "LocalPort.h"
#include "SimProcess.h"
#include "Site.h"
#include "SitesHome.h"
#include "modWait.h"
#include "TestRegistry.h"

#include <QFile>
#include <QPointer>
#include <algorithm>
#include <optional>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Sites removed, added or cut off while another exchange waits further up the stack: the
// event loop runs inside every wait, so an operator's click or a timer can do all of this
// while a site is in the middle of a request. Nothing may be used after it was freed (the
// sanitizer build would stop), and the waiting exchange must end cleanly.
class SitesUnderWaitsTest : public QObject
{
    Q_OBJECT

    static bool connectWeb(SitesHome &f, int index, int httpPort)
    {
        SiteData &d = f.program().siteData(index);
        d.eeprom.SERIALPW[3] = SitesHome::masterCode();
        d.record.ConnType = Site::ConnWebServer;
        d.record.Ser.PortNum = 1; // a site without a port is sent to set one up first
        d.record.INET.HostAddress = QStringLiteral("127.0.0.1");
        d.record.INET.PortNum = httpPort;
        d.record.INET.UpInt = 300;
        return f.sites->site(index).Connect();
    }

    static bool startWebSim(SimProcess &sim, const SitesHome &f, int httpPort)
    {
        return sim.start({QStringLiteral("--home"), f.home.path(), QStringLiteral("--port"), QStringLiteral("9"),
                          QStringLiteral("--http"), QString::number(httpPort), QStringLiteral("--tick"),
                          QStringLiteral("0"), QStringLiteral("--quiet")});
    }

private slots:
    void removingASiteDuringItsOwnSerialExchange()
    {
        SitesHome f;
        f.logIn(QStringLiteral("adm"), 3);
        f.sites->addSite(false);
        SimProcess sim;
        QVERIFY(f.startSerialSim(sim, 2));
        QVERIFY(f.connectSerial(1, 2));
        // Nothing of the site's own timers may take the line from the request below.
        f.program().globalHold = true;
        QCOMPARE(sim.console(QStringLiteral("fault any delay:1500")), QStringLiteral("ok"));

        QPointer<Site> site = &f.sites->site(1);
        QTimer::singleShot(200, this, [&] { f.sites->removeSite(1, true); });
        const QByteArray read = site->EEPROMRead(3, 1, Site::addressBytes(17));

        // The exchange woke up to a stopped site: it kept nothing, and the site still exists.
        QVERIFY(read.isEmpty());
        QVERIFY(site);
        QVERIFY(site->stopped());
        QCOMPARE(f.sites->siteCount(), 1);
        QCOMPARE(f.program().siteCount(), 1);
        // Back in the outermost event loop it goes.
        QTRY_VERIFY(!site);
        QCOMPARE(f.sites->retiredSites().count(), 0);
        f.program().globalHold = false;
    }

    // Reading a site file of the older form lets events run; a site removed or added meanwhile
    // would move the site the file is read into.
    void sitesStayWhileASiteFileLoads()
    {
        SitesHome f;
        f.logIn(QStringLiteral("adm"), 3);
        f.sites->addSite(false);
        f.sites->addSite(false);
        f.label(1, QStringLiteral("Second"));
        f.users.securityKey = QStringLiteral("Old-Form-Key-1");
        const QString path = f.home.path() + QStringLiteral("old-form.ste");
        QVERIFY(QFile::copy(QStringLiteral(KORVO_TEST_FIXTURES "/old-form.ste"), path));

        bool tried = false;
        QTimer::singleShot(0, this, [&] {
            tried = true;
            QVERIFY(f.workspace->siteFileInProgress());
            f.sites->removeSite(1, true);
            QVERIFY(!f.sites->addSite(false));
        });
        f.workspace->loadSiteFile(2, path);

        QVERIFY(tried);
        QCOMPARE(f.sites->siteCount(), 3);
        QCOMPARE(f.program().siteData(1).seeprom.SiteLabel, QStringLiteral("Second"));
        QCOMPARE(f.program().siteData(2).seeprom.SiteLabel, QStringLiteral("Sim Korvo-8"));
        QVERIFY(!f.workspace->siteFileInProgress());
        f.sites->removeSite(2, false);
        QCOMPARE(f.sites->siteCount(), 2);
    }

    void removingASiteDuringItsOwnWebServerPoll()
    {
        SitesHome f;
        f.logIn(QStringLiteral("adm"), 3);
        f.sites->addSite(false);
        const int httpPort = int(unusedLocalPort());
        SimProcess sim;
        QVERIFY(startWebSim(sim, f, httpPort));
        QVERIFY(connectWeb(f, 1, httpPort));
        f.program().globalHold = true;

        QPointer<Site> site = &f.sites->site(1);
        QSignalSpy polled(site.data(), &Site::channelsUpdated);
        QTimer::singleShot(100, this, [&] { f.sites->removeSite(1, true); });
        site->readMeters(3, 0);

        QVERIFY(site);
        QVERIFY(site->stopped());
        QCOMPARE(polled.count(), 0);
        QCOMPARE(f.sites->siteCount(), 1);
        QTRY_VERIFY(!site);
        f.program().globalHold = false;
    }

    void addingSitesWhileAnotherSiteWaits()
    {
        SitesHome f;
        f.logIn(QStringLiteral("adm"), 3);
        const int httpPort = int(unusedLocalPort());
        SimProcess sim;
        QVERIFY(startWebSim(sim, f, httpPort));
        QVERIFY(connectWeb(f, 0, httpPort));
        f.program().globalHold = true;

        // Many new sites while site 0 waits for its page: the list of records grows under it.
        Site &site = f.sites->site(0);
        QTimer::singleShot(50, this, [&] {
            for (int i = 0; i < 12; ++i)
                f.sites->addSite(false);
        });
        site.readMeters(3, 0);

        // They came during the poll, and the poll went on with its own record.
        QCOMPARE(f.sites->siteCount(), 13);
        QCOMPARE(f.program().siteCount(), 13);
        QCOMPARE(&site.data(), &f.program().siteData(0));
        QCOMPARE(site.record().INET.PortNum, httpPort);
        f.program().globalHold = false;
    }

    void unpluggingALineWhileAnotherSiteWaits()
    {
        SitesHome f;
        f.logIn(QStringLiteral("adm"), 3);
        f.sites->addSite(false);
        SimProcess first;
        SimProcess second;
        QVERIFY(f.startSerialSim(first, 1));
        QVERIFY(f.startSerialSim(second, 2));
        QVERIFY(f.connectSerial(0, 1));
        QVERIFY(f.connectSerial(1, 2));
        Site &waiting = f.sites->site(0);
        Site &cutOff = f.sites->site(1);
        // Site 0 asks for something that comes late; its own polls keep still meanwhile.
        waiting.pauseTimers();
        QCOMPARE(first.console(QStringLiteral("fault any delay:1500")), QStringLiteral("ok"));

        QSignalSpy lost(&cutOff, &Site::connectionLost);
        QTimer::singleShot(100, this, [&] { second.console(QStringLiteral("unplug")); });
        const QByteArray read = waiting.EEPROMRead(3, 1, Site::addressBytes(17));

        // The second site found its line gone while the first one waited, and let go of it;
        // the first one's answer still came.
        QCOMPARE(read.size(), 1);
        QCOMPARE(lost.count(), 1);
        QCOMPARE(cutOff.connectionState(), ConnectionState::Disconnected);
        QCOMPARE(waiting.connectionState(), ConnectionState::Connected);
    }

    // Polls of sites on different lines do not take turns, and neither waits on the stack for
    // the other: each waits for its answer without a nested loop. Either of the two may be
    // removed while both wait; the other goes on polling and nothing of the removed one is
    // touched again, not even by the answer it was still waiting for.
    void removingASiteWhilePollsOfTwoSitesWait_data()
    {
        QTest::addColumn<int>("removedDelayMs");
        QTest::addColumn<int>("keptDelayMs");
        QTest::newRow("the slow site, further down the stack") << 400 << 150;
        QTest::newRow("the quick site, on top") << 150 << 400;
    }
    void removingASiteWhilePollsOfTwoSitesWait()
    {
        QFETCH(int, removedDelayMs);
        QFETCH(int, keptDelayMs);
        SitesHome f;
        f.logIn(QStringLiteral("adm"), 3);
        f.sites->addSite(false);
        SimProcess keptSim;
        SimProcess removedSim;
        QVERIFY(f.startSerialSim(keptSim, 1));
        QVERIFY(f.startSerialSim(removedSim, 2));
        QCOMPARE(keptSim.console(QStringLiteral("fault any delay:%1 1000").arg(keptDelayMs)), QStringLiteral("ok"));
        QCOMPARE(removedSim.console(QStringLiteral("fault any delay:%1 1000").arg(removedDelayMs)), QStringLiteral("ok"));
        QVERIFY(f.connectSerial(0, 1));
        QVERIFY(f.connectSerial(1, 2));

        QPointer<Site> kept = &f.sites->site(0);
        QPointer<Site> gone = &f.sites->site(1);
        bool bothWaiting = false;
        int deepest = 0;
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, this, [&] {
            deepest = std::max(deepest, modWait::depth());
            if (!bothWaiting && gone && kept && gone->IsBusy() && kept->IsBusy()) {
                bothWaiting = true;
                f.sites->removeSite(1, true);
            }
        });
        watch.start();
        QTRY_VERIFY_WITH_TIMEOUT(bothWaiting, 10000);
        watch.stop();
        QCOMPARE(deepest, 0);

        QCOMPARE(f.sites->siteCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!gone, 5000);
        QVERIFY(kept);
        QSignalSpy polled(kept.data(), &Site::channelsUpdated);
        QTRY_VERIFY_WITH_TIMEOUT(polled.count() >= 2, 5000);
        QCOMPARE(kept->connectionState(), ConnectionState::Connected);
    }

    // A second site that connects while the first downloads its configuration leaves the
    // download's hold alone, so the first site's polls stay out of the transfer.
    void aSiteConnectingDuringAnotherSitesDownloadKeepsTheHold()
    {
        SitesHome f;
        f.logIn(QStringLiteral("adm"), 3);
        f.sites->addSite(false);
        SimProcess first;
        SimProcess second;
        QVERIFY(f.startSerialSim(first, 1));
        QVERIFY(f.startSerialSim(second, 2));
        QVERIFY(f.connectSerial(0, 1));
        ConfigTransfer transfer(f.program(), f.sites->site(0));
        std::optional<ConfigTransfer::Outcome> outcome;
        connect(&transfer, &ConfigTransfer::finished, this, [&](ConfigTransfer::Outcome o) { outcome = o; });
        bool asked = false;
        std::optional<bool> heldAfterConnect;
        connect(&transfer, &ConfigTransfer::progressChanged, this, [&](int total, int remaining) {
            if (asked || remaining > total / 2)
                return;
            asked = true;
            QTimer::singleShot(0, this, [&] {
                QVERIFY(f.connectSerial(1, 2));
                heldAfterConnect = f.program().globalHold;
            });
        });
        QVERIFY(transfer.ProcessDownload(TransferMode::Everything));
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 60000);
        QCOMPARE(*outcome, ConfigTransfer::Outcome::Completed);
        QVERIFY(heldAfterConnect.has_value());
        QVERIFY(*heldAfterConnect);
        QVERIFY(f.sites->site(1).IsConnected());
        QVERIFY(!f.program().globalHold);
    }
};

KORVO_TEST(SitesUnderWaitsTest)
#include "tst_sitesunderwaits.moc"
