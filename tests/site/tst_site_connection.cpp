/*
 * Drives a Site end to end against a simulated unit: each test builds a SiteWithSim from simulator
 * options, calls Connect, then checks the state, labels, timers, command queue and message log
 * that result. Tests that depend on polling use waitFor or QTRY so the site's timers get to run.
 * Tests that inspect the queue set the program-wide globalHold first so nothing is taken off it
 * meanwhile. Timer-driven steps such as reconnectTick and commandTick are called directly instead
 * of waiting for their intervals. The last test checks ConnectionView::next on its own, with no
 * simulator.
 */
#include "CommandQueue.h"
#include "IvqSerialComm.h"
#include "KorvoCommands.h"
#include "LoginPrompt.h"
#include "UnitMemoryMap.h"
#include "SiteWithSim.h"
#include "TestRegistry.h"

#include <QFileInfo>
#include <QSet>

// Connecting to the simulated unit, the command queue and polling, end to end.
class TestSiteConnection : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the simulator options and the expected PCB revision and chassis count:
    // "--expansions 2" gives revision 1 and 2 chassis, "--pcb-rev 0" gives revision 0 and no
    // expansions, and the lm6 variant gives HWID 8; the expected HWID is derived from the row tag
    // by hwidOf rather than fetched from its column.
    void identifiesBothModels_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("hwid");
        QTest::addColumn<int>("pcbRev");
        QTest::addColumn<int>("chassis");
        QTest::newRow("korvo") << QStringList{"--expansions", "2"} << 0 << 1 << 2;
        QTest::newRow("korvo rev 0") << QStringList{"--pcb-rev", "0"} << 0 << 0 << 0;
        QTest::newRow("lm6") << QStringList{"--variant", "lm6"} << 8 << 0 << 0;
    }

    void identifiesBothModels()
    {
        QFETCH(QStringList, options);
        // started is false when the simulator failed to come up, and its output is then shown as
        // the failure message.
        SiteWithSim s(options);
        QVERIFY2(s.started, qPrintable(s.sim.output()));
        QVERIFY(s.site->Connect());
        QCOMPARE(s.site->connectionState(), ConnectionState::Connected);
        // HWID must be 8 only for the lm6 row and 0 for both korvo rows.
        QCOMPARE(int(s.site->GetHWID()), QTest::currentDataTag() == QLatin1String("lm6") ? 8 : 0);
        QCOMPARE(int(s.site->GetHWID()), hwidOf());
        QFETCH(int, pcbRev);
        QFETCH(int, chassis);
        QCOMPARE(int(s.site->GetPCBRev()), pcbRev);
        QCOMPARE(int(s.site->CurExpanNum()), chassis);
        // Every row expects firmware 2.5, whatever the variant.
        QCOMPARE(s.site->GetFWVerMajor(), quint8(2));
        QCOMPARE(s.site->GetFWVerMinor(), quint8(5));
        QCOMPARE(s.site->connectLabel(), QStringLiteral("Connection status: Connected"));
        // The default record is COM1 at 38400 baud, which is what the label reports.
        QCOMPARE(s.site->connectTypeLabel(), QStringLiteral("Com 1 (38400 BR)"));
        // A successful Connect leaves both the polling timer and the clock-sync timer running.
        QVERIFY(s.site->pollTimerActive());
        QVERIFY(s.site->syncTimerActive());

        // Disconnect must stop polling, close the serial link and put the unit time label back to
        // its not-connected text.
        s.site->Disconnect();
        QCOMPARE(s.site->connectionState(), ConnectionState::Disconnected);
        QCOMPARE(s.site->unitTimeLabel(), QStringLiteral("Unit's Date/Time: Not Connected"));
        QVERIFY(!s.site->pollTimerActive());
        QVERIFY(!s.site->serialLink().isConnected());
    }

    void pollIntervalFollowsChassisAndDisplay()
    {
        SiteWithSim s({"--expansions", "3"});
        QVERIFY(s.site->Connect());
        QCOMPARE(s.site->pollInterval(), 200); // 40 % of 500
        // Turning drawing off for all channels here raises the interval from 200 to 1000 ms.
        s.site->setDrawEnableAll(false);
        QCOMPARE(s.site->pollInterval(), 1000);
    }

    void refusals()
    {
        // Four failures share one site, in order; each case changes the stored code, the access
        // level or the port number, and the next case builds on that.
        SiteWithSim s;
        // A code the unit does not know: the second ping says "invalid password" and the site ends disconnected.
        s.program().siteData(0).eeprom.SERIALPW[3] = QString::fromLatin1(QByteArray("11112222").toBase64());
        // The level 3 code is stored base64 encoded, so the refused code is encoded the same way
        // before it is sent.
        QVERIFY(!s.site->Connect());
        QCOMPARE(s.site->connectionState(), ConnectionState::Disconnected);

        // No code at all for the user's level.
        s.program().siteData(0).eeprom.SERIALPW[1].clear();
        // Level 1 now has an empty stored code, so Connect fails and the user is told through a
        // dialog.
        s.site->setAccessLevel(1);
        QVERIFY(!s.site->Connect());
        QVERIFY(s.home.dialogs.lastText().startsWith(QLatin1String("You do not have a password")));

        // No port chosen.
        s.site->setAccessLevel(3);
        // Port number 0 counts as no port chosen: Connect fails and asks, once, for the port to be
        // configured.
        s.record().Ser.PortNum = 0;
        QSignalSpy configure(s.site.get(), &Site::configurePortRequested);
        QVERIFY(!s.site->Connect());
        QCOMPARE(configure.count(), 1);

        // A port that does not exist: the number, the device and why, in the box and in the log.
        s.record().Ser.PortNum = 9;
        // COM9 maps to /dev/ttyS8, one below the COM number.
        QVERIFY(!s.site->Connect());
        const QString problem = QStringLiteral("Cannot open COM9 (/dev/ttyS8): No such file or directory; check that the "
                                               "adapter is plugged in");
        // The text is only compared where that device is absent, because where it exists the open
        // can fail for some other reason.
        if (!QFileInfo::exists(QStringLiteral("/dev/ttyS8"))) {
            QCOMPARE(s.home.dialogs.lastText(), problem);
            QCOMPARE(s.program().messageLog().rows().back().message, problem);
        }
    }

    // Three expansions give four groups, 0 to 3; the wait ends once channelsUpdated has reported
    // each of them at least once.
    void pollsEveryGroup()
    {
        SiteWithSim s({"--expansions", "3"});
        QVERIFY(s.site->Connect());
        QSet<int> seen;
        QObject::connect(s.site.get(), &Site::channelsUpdated, [&](int group) { seen.insert(group); });
        QVERIFY(s.waitFor([&] { return seen.size() == 4; }));
        QCOMPARE(seen, QSet<int>({0, 1, 2, 3}));
        // 16 characters is the length of the "MM-dd-yyyy HH:mm" form that clockCheckKeepsTheHour
        // parses.
        QVERIFY(s.site->UnitDateTime().size() == 16);
        QVERIFY(s.site->unitTimeLabel().startsWith(QLatin1String("Unit's Date/Time: ")));
    }

    // Console channel numbers start at 1 while site->channel starts at 0, so "meter 10" shows up
    // on channel(9) and "status 3" on channel(2).
    void readingsAndLampsFollowTheUnit()
    {
        SiteWithSim s({"--expansions", "1"});
        QVERIFY(s.site->Connect());
        QCOMPARE(s.sim.console("meter 10 7.25"), QStringLiteral("ok"));
        QCOMPARE(s.sim.console("status 3 on"), QStringLiteral("ok"));
        QVERIFY(s.waitFor([&] { return s.site->channel(9).value == 7.25 && s.site->channel(2).ledOn; }));
    }

    void relayPressReachesTheUnitAndItsGroupIsPolledNext()
    {
        SiteWithSim s({"--expansions", "1"});
        QVERIFY(s.site->Connect());
        const quint8 channel = 12; // group 1
        // raiseOn only turns on once the press has reached the unit and a later poll of channel
        // 12's group has read the relay state back; the release is checked the same way.
        s.site->addCommand(QueuedCommand::of(QueuedCommand::RaiseRelay, bytes({channel, KorvoCmd::RelayPressed})));
        QVERIFY(s.waitFor([&] { return s.site->channel(channel).raiseOn; }));
        s.site->addCommand(QueuedCommand::of(QueuedCommand::RaiseRelay, bytes({channel, KorvoCmd::RelayReleased})));
        QVERIFY(s.waitFor([&] { return !s.site->channel(channel).raiseOn; }));
    }

    void localModeRefusalIsExplained()
    {
        SiteWithSim s;
        QVERIFY(s.site->Connect());
        // After this poke the unit refuses the relay press; the wait scans every log row because
        // other messages may be logged after the refusal.
        QCOMPARE(s.sim.console("poke ee 9 1"), QStringLiteral("ok"));
        s.site->addCommand(QueuedCommand::of(QueuedCommand::LowerRelay, bytes({2, KorvoCmd::RelayPressed})));
        QVERIFY(s.waitFor([&] {
            for (const auto &row : s.program().messageLog().rows())
                if (row.message == QLatin1String("Unit is in Local Mode, please switch to Remote Mode"))
                    return true;
            return false;
        }));
    }

    void clockCheckKeepsTheHour()
    {
        SiteWithSim s;
        // DoSyncClock must be set before Connect so that the clock check runs at all.
        s.record().DoSyncClock = true;
        QVERIFY(s.site->Connect());
        // The site only has the unit's time after its first reading, so clockCheck has nothing to
        // compare against before then.
        QVERIFY(s.waitFor([&] { return !s.site->UnitDateTime().isEmpty(); }));

        // The PC is 5 seconds ahead of the unit: nothing to correct.
        const QDateTime unit = QDateTime::fromString(s.site->UnitDateTime(), QStringLiteral("MM-dd-yyyy HH:mm"));
        QVERIFY(unit.isValid());
        s.program().globalHold = true; // keep the queue still while we look at it
        // home.clock is the PC time that clockCheck compares with the unit; 5 seconds of
        // difference queues nothing.
        s.home.clock.set(QDateTime::currentDateTime().addSecs(5));
        s.site->clockCheck();
        QCOMPARE(int(s.site->queue().count()), 0);

        // 15 minutes ahead: a set-time with the PC's minutes and seconds and the unit's hour.
        const QDateTime pc = QDateTime::currentDateTime().addSecs(15 * 60);
        s.home.clock.set(pc);
        s.site->clockCheck();
        QVERIFY(s.site->queue().count() >= 1);
        // Popping from a copy finds the SetTime record without taking anything off the site's own
        // queue.
        CommandQueue copy = s.site->queue();
        QueuedCommand record;
        while (!copy.isEmpty() && record.cmdType != QueuedCommand::SetTime)
            record = copy.pop();
        QCOMPARE(record.cmdType, int(QueuedCommand::SetTime));
        // data[0] and data[1] carry the PC's seconds and minutes; data[2] must be the real current
        // hour, not the hour 15 minutes ahead.
        QCOMPARE(int(quint8(record.data[0])), pc.time().second());
        QCOMPARE(int(quint8(record.data[1])), pc.time().minute());
        QCOMPARE(int(quint8(record.data[2])), QTime::currentTime().hour());
        // Once a set-time has been queued, the clock-sync timer is stopped.
        QVERIFY(!s.site->syncTimerActive());
    }

    void silentUnitIsDroppedAfterThreeStrikesAndReconnected()
    {
        SiteWithSim s;
        // ForceReconnect is what makes the site start its reconnect timer after the connection is
        // lost.
        s.record().ForceReconnect = true;
        QVERIFY(s.site->Connect());
        QSignalSpy lost(s.site.get(), &Site::connectionLost);
        QCOMPARE(s.sim.console("fault any silent 20"), QStringLiteral("ok"));
        // The simulator stays silent for long enough that several polls go unanswered; up to 30
        // seconds are allowed for connectionLost.
        QVERIFY(s.waitFor([&] { return lost.count() == 1; }, 30000));
        QCOMPARE(s.site->connectionState(), ConnectionState::Disconnected);
        QVERIFY(s.site->reconnectTimerActive());
        QVERIFY(s.program().messageLog().rows().back().message.contains(QLatin1String("Will try to reconnect")));

        QCOMPARE(s.sim.console("fault clear"), QStringLiteral("ok"));
        // Once the fault is cleared, a single tick reconnects and stops the reconnect timer.
        s.site->reconnectTick(); // the 30-second tick, without waiting for it
        QCOMPARE(s.site->connectionState(), ConnectionState::Connected);
        QVERIFY(!s.site->reconnectTimerActive());
    }

    void unpluggedUnitEndsTheConnectionAndIsFoundAgain()
    {
        SiteWithSim s;
        s.record().ForceReconnect = true;
        QVERIFY(s.site->Connect());
        QSignalSpy lost(s.site.get(), &Site::connectionLost);
        s.sim.console("unplug");
        // Unplugging removes the device under the open link, and the site must notice within 20
        // seconds.
        QVERIFY(s.waitFor([&] { return s.site->connectionState() == ConnectionState::Disconnected; }, 20000));
        QCOMPARE(lost.count(), 1);
        QVERIFY(s.site->reconnectTimerActive());

        s.sim.console("replug");
        // The 30-second reconnect ticks, without waiting for them.
        QVERIFY(s.waitFor([&] {
            // The tick is retried on every check of the wait because the replugged device may need
            // several attempts before it opens.
            s.site->reconnectTick();
            return s.site->connectionState() == ConnectionState::Connected;
        }));
    }

    void controllerGetsTheUnitsRelayRestrictions()
    {
        // The simulator and the stored record share code 3333 for level 1; connecting at that
        // level emits the unit's relay restrictions once, as an 8-byte array and the value 255.
        SiteWithSim s({"--code", "1=3333"});
        s.program().siteData(0).eeprom.SERIALPW[1] = QString::fromLatin1(QByteArray("3333").toBase64());
        s.site->setAccessLevel(1);
        QSignalSpy restrictions(s.site.get(), &Site::hardwareRelayRestrictions);
        QVERIFY(s.site->Connect());
        QCOMPARE(restrictions.count(), 1);
        QCOMPARE(restrictions.at(0).at(0).toByteArray().size(), 8);
        QCOMPARE(restrictions.at(0).at(1).toInt(), 255);
    }

    void recordsAreRefusedWhenNotConnected()
    {
        SiteWithSim s;
        // Without a connection, addCommand logs a refusal and leaves the queue empty and the
        // command timer stopped.
        s.site->addCommand(QueuedCommand::of(QueuedCommand::Reboot));
        QCOMPARE(int(s.site->queue().count()), 0);
        QCOMPARE(s.program().messageLog().rows().back().message,
                 QStringLiteral("Site not connected or in the process of disconnecting.  Command ignored."));
        QVERIFY(!s.site->commandTimerActive());
    }

    void pollOfAMissingChassisSendsNothing()
    {
        SiteWithSim s({"--expansions", "1"});
        QVERIFY(s.site->Connect());
        // The hold keeps the queued poll from running until commandTick executes it explicitly.
        s.program().globalHold = true;
        QSignalSpy updated(s.site.get(), &Site::channelsUpdated);
        // With one expansion there is no group 2, so the poll produces no update while polling
        // carries on.
        s.site->addCommand(QueuedCommand::of(QueuedCommand::Poll, QByteArray(1, char(2))));
        s.program().globalHold = false;
        s.site->commandTick();
        QCOMPARE(updated.count(), 0);
        QVERIFY(s.site->pollTimerActive());
    }

    void frontPanelChangeIsReadBack()
    {
        SiteWithSim s;
        QVERIFY(s.site->Connect());
        std::optional<MemoryItem> label;
        // The SiteLabel address comes from the SEEPROM map of site 0; the poke writes the ASCII
        // code of each letter of "Pump House" and ends it with a 0 byte.
        const UnitMemoryMap map = UnitMemoryMap::seeprom(0, 0);
        for (const MemoryItem &item : map.items())
            if (item.id == ItemId::SiteLabel)
                label = item;
        QVERIFY(label);
        QString poke = QStringLiteral("poke see %1").arg(label->address);
        for (char c : QByteArray("Pump House"))
            poke += QStringLiteral(" %1").arg(int(c));
        poke += QStringLiteral(" 0");
        QCOMPARE(s.sim.console(poke), QStringLiteral("ok"));
        // The wait passes only once the site has read the new label back into its own SEEPROM
        // copy.
        QVERIFY(s.waitFor([&] { return s.program().siteData(0).seeprom.SiteLabel == QLatin1String("Pump House"); }));
    }

    void serialSpeedChange()
    {
        SiteWithSim s;
        QVERIFY(s.site->Connect());
        // After the speed change the user is asked to restart the unit, the link switches to 19200
        // 8N1, the unit still answers and the hold is released.
        s.site->SetBaudRate(QStringLiteral("19200"));
        QCOMPARE(s.home.dialogs.lastText(), QStringLiteral("Please restart the unit and then press OK."));
        QCOMPARE(s.program().messageLog().rows().back().message,
                 QStringLiteral("Serial comm baud rate set successfully to 19200"));
        QCOMPARE(s.site->serialLink().Settings(), QStringLiteral("19200,n,8,1"));
        QCOMPARE(int(s.site->IsResponding()), 1);
        QVERIFY(!s.program().globalHold);
    }

    void theProgramWideHoldStopsEveryPoll()
    {
        SiteWithSim s;
        QVERIFY2(s.started, qPrintable(s.sim.output()));
        s.record().Ser.UpInt = 100;
        QVERIFY(s.site->Connect());
        QSignalSpy polled(s.site.get(), &Site::channelsUpdated);
        QTRY_VERIFY(polled.count() > 0);

        // A login window, a configuration transfer: while the hold is on, no record runs.
        s.program().globalHold = true;
        const int before = int(polled.count());
        // 600 ms with the hold on must pass without a single channelsUpdated.
        QTest::qWait(600);
        QCOMPARE(int(polled.count()), before);
        s.program().globalHold = false;
        QTRY_VERIFY(polled.count() > before);
    }

    void connectingWithNobodyLoggedInAsksForALogin()
    {
        // Prompt counts how often logIn is called and always returns the level it was built with.
        struct Prompt : LoginPrompt
        {
            explicit Prompt(int level) : answer(level) {}
            int logIn() override
            {
                ++asked;
                return answer;
            }
            int answer;
            int asked = 0;
        };
        SiteWithSim s;
        QVERIFY2(s.started, qPrintable(s.sim.output()));
        s.site->setAccessLevel(Site::NobodyLoggedIn);

        // Nobody logs in: nothing connects, and nothing but the prompt was asked.
        Prompt nobody(Site::NobodyLoggedIn);
        s.site->setLoginPrompt(&nobody);
        QVERIFY(!s.site->Connect());
        QCOMPARE(nobody.asked, 1);
        QCOMPARE(s.site->connectionState(), ConnectionState::Disconnected);
        // When nobody logs in, Connect shows no dialog.
        QVERIFY(s.home.dialogs.shown.empty());

        // Whoever logs in connects with their own level.
        Prompt master(AccessLevels::SuperAdministrator);
        s.site->setLoginPrompt(&master);
        QVERIFY(s.site->Connect());
        QCOMPARE(master.asked, 1);
        // The access level the site connects with is the one returned by the prompt.
        QCOMPARE(s.site->accessLevel(), int(AccessLevels::SuperAdministrator));
        QCOMPARE(s.site->connectionState(), ConnectionState::Connected);
    }

    // Rows pair a state, a modem flag and a timeout count with the expected status text, button
    // caption, button enabled state and tab picture: a modem that is still connecting names the
    // number and offers Hang Up, timeouts appear in brackets, and while disconnecting the button
    // is disabled and the tab is black.
    void connectionTextsFollowTheState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("modem");
        QTest::addColumn<int>("timeouts");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("tab");
        using S = ConnectionState;
        QTest::newRow("serial connecting keeps the button")
            << int(S::Connecting) << false << 0 << "Connection status: Connecting" << "Connect" << false << "";
        QTest::newRow("modem connecting can hang up")
            << int(S::Connecting) << true << 0 << "Connection status: Establishing link with '5551234'" << "Hang Up"
            << true << "";
        QTest::newRow("connected") << int(S::Connected) << false << 0 << "Connection status: Connected" << "Disconnect"
                                   << true << "green";
        QTest::newRow("timed out") << int(S::Connected) << false << 2 << "Connection status: Timed Out [2]"
                                   << "Disconnect" << true << "green";
        QTest::newRow("disconnecting") << int(S::Disconnecting) << false << 0 << "Connection status: Disconnecting"
                                       << "Connect" << false << "black";
        QTest::newRow("disconnected") << int(S::Disconnected) << false << 0 << "Connection status: Not Connected"
                                      << "Connect" << true << "";
    }

    void connectionTextsFollowTheState()
    {
        QFETCH(int, state);
        QFETCH(bool, modem);
        QFETCH(int, timeouts);
        const ConnectionView view =
            ConnectionView::next(ConnectionView{}, ConnectionState(state), modem, QStringLiteral("5551234"), timeouts);
        QTEST(view.status, "status");
        QTEST(view.buttonCaption, "caption");
        QTEST(view.buttonEnabled, "enabled");
        QTEST(view.tabPicture, "tab");
    }

private:
    // Packs the given byte values, in order, into a QByteArray for use as a command payload.
    static QByteArray bytes(std::initializer_list<quint8> values)
    {
        QByteArray out;
        for (quint8 v : values)
            out.append(char(v));
        return out;
    }
    static int hwidOf() { return QTest::currentDataTag() == QLatin1String("lm6") ? 8 : 0; }

};

KORVO_TEST(TestSiteConnection)
#include "tst_site_connection.moc"
