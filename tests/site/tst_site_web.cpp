#include "IvqINETComm.h"
#include "LocalPort.h"
#include "SiteWithSim.h"
#include "TestRegistry.h"

// A site reaching the simulated unit through its web server.
class TestSiteWeb : public QObject
{
    Q_OBJECT

    struct WebSite
    {
        // port is declared before s, so it is set before the simulator options that use it are
        // built.
        explicit WebSite(QStringList extra = {})
            : port(unusedLocalPort()), s(QStringList{"--http", QString::number(port), "--code", "0=1111", "--code", "2=2222"} + extra)
        {
            SiteRecord &r = s.record();
            r.ConnType = Site::ConnWebServer;
            r.INET.HostAddress = QStringLiteral("127.0.0.1");
            r.INET.PortNum = port;
            r.INET.UpInt = 300;
            auto code = [](const char *c) { return QString::fromLatin1(QByteArray(c).toBase64()); };
            s.program().siteData(0).eeprom.SERIALPW[0] = code("1111");
            s.program().siteData(0).eeprom.SERIALPW[2] = code("2222");
        }
        int port;
        SiteWithSim s;
    };

private slots:
    // codeLevel picks whose stored code is copied into the user's slot; a master holding only the
    // administrator code is refused.
    void accessLevelGrantedByTheUnit_data()
    {
        QTest::addColumn<int>("userLevel");
        QTest::addColumn<int>("codeLevel");
        QTest::addColumn<bool>("connects");
        QTest::newRow("reader with the reader code") << 0 << 0 << true;
        QTest::newRow("administrator with the administrator code") << 2 << 2 << true;
        QTest::newRow("master with the master code") << 3 << 3 << true;
        QTest::newRow("master holding the administrator code") << 3 << 2 << false;
    }

    void accessLevelGrantedByTheUnit()
    {
        QFETCH(int, userLevel);
        QFETCH(int, codeLevel);
        QFETCH(bool, connects);
        WebSite w;
        QVERIFY2(w.s.started, qPrintable(w.s.sim.output()));
        auto &codes = w.s.program().siteData(0).eeprom.SERIALPW;
        // Overwrites the user's stored code with the one for codeLevel; when the two levels are
        // equal this changes nothing.
        codes[size_t(userLevel)] = codes[size_t(codeLevel)];
        w.s.site->setAccessLevel(userLevel);
        QCOMPARE(w.s.site->Connect(), connects);
        QCOMPARE(w.s.site->connectionState(), connects ? ConnectionState::Connected : ConnectionState::Disconnected);
        if (!connects)
            QCOMPARE(w.s.program().messageLog().rows().back().message, QStringLiteral("Invalid password"));
    }

    void pollsReadingsAndLabelsOverTheWeb()
    {
        WebSite w({"--expansions", "1"});
        QVERIFY(w.s.site->Connect());
        // A fresh web connection starts in label mode.
        QVERIFY(w.s.site->labelMode());
        QCOMPARE(int(w.s.site->CurExpanNum()), 1);
        QCOMPARE(w.s.sim.console("meter 4 33.5"), QStringLiteral("ok"));
        // Labels come first, one group per page; then the pages carry readings only.
        QVERIFY(w.s.waitFor([&] { return w.s.site->channel(3).value == 33.5 && !w.s.site->labelMode(); }, 20000));
        // The labels fetched during label mode end up in the program's SEEPROM copy.
        QVERIFY(!w.s.program().siteData(0).seeprom.MeterLabels[0].isEmpty());
    }

    void unreachableWebServer()
    {
        WebSite w;
        // A second unused port has nobody listening on it, so Connect fails and logs "unable to
        // connect - Command timeout".
        w.s.record().INET.PortNum = unusedLocalPort(); // nobody listens there
        QVERIFY(!w.s.site->Connect());
        QCOMPARE(w.s.program().messageLog().rows().back().message, QStringLiteral("unable to connect - Command timeout"));
    }

    void webSitesRefuseSerialOnlyRecords()
    {
        WebSite w;
        QVERIFY(w.s.site->Connect());
        // Reboot is a record the web link does not support, so it is refused with a message
        // pointing the user to the serial link.
        w.s.site->addCommand(QueuedCommand::of(QueuedCommand::Reboot));
        QCOMPARE(w.s.program().messageLog().rows().back().message,
                 QStringLiteral("Webserver communication doesn't support such action or part of it.  Please connect via "
                                "serial link for full control."));
    }
};

KORVO_TEST(TestSiteWeb)
#include "tst_site_web.moc"
