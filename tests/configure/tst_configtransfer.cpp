#include "AdvancedCommands.h"
#include "AuditStore.h"
#include "ItemEncoder.h"
#include "PhoneNumber.h"
#include "TestRegistry.h"
#include "TransferOnSim.h"

#include <QTest>
#include <algorithm>

using Write = TransferOnSim::Write;

namespace {

bool hasWrite(const std::vector<Write> &writes, const QString &memory, int address, int length)
{
    return std::find(writes.begin(), writes.end(), Write{memory, address, length}) != writes.end();
}

int countIn(const std::vector<Write> &writes, const QString &memory)
{
    return int(std::count_if(writes.begin(), writes.end(), [&](const Write &w) { return std::get<0>(w) == memory; }));
}

} // namespace

// Downloads and uploads of a whole configuration against the simulated unit, judged by what
// the unit holds and what it was asked to write.
class ConfigTransferTest : public QObject
{
    Q_OBJECT
private slots:
    // Items read per variant and chassis; afterwards every item the images hold encodes to the
    // very bytes in the unit, and the hold on the other sites' timers is released.
    void downloadReadsEveryItem_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("lastChannel");
        QTest::newRow("korvo, no chassis") << QStringList{} << 4 << 48 + 28 << 7;
        QTest::newRow("korvo, 1 chassis") << QStringList{"--expansions", "1"} << 4 << 48 + 28 + 8 << 15;
        QTest::newRow("korvo, 1 chassis, 32 channels") << QStringList{"--expansions", "1"} << 5 << 48 + 52 << 31;
        QTest::newRow("korvo, 3 chassis") << QStringList{"--expansions", "3"} << 4 << 48 + 52 << 31;
        QTest::newRow("lm6") << QStringList{"--variant", "lm6"} << 4 << 33 + 8 << 7;
    }
    void downloadReadsEveryItem()
    {
        QFETCH(QStringList, options);
        QFETCH(int, mode);
        QFETCH(int, items);
        QFETCH(int, lastChannel);
        TransferOnSim t(options);
        QVERIFY2(t.connected, qPrintable(t.sim.sim.output()));
        std::optional<int> heldDuring;
        QObject::connect(&t.transfer, &ConfigTransfer::progressChanged, [&] { heldDuring = t.sim.program().globalHold; });
        QCOMPARE(t.download(TransferMode(mode)), ConfigTransfer::Outcome::Completed);
        QCOMPARE(t.transfer.total(), items);
        QCOMPARE(t.transfer.doneItems(), items);
        QCOMPARE(heldDuring, std::optional<int>(1));
        QVERIFY(!t.sim.program().globalHold);
        QCOMPARE(t.messages().back(), QStringLiteral("Download of settings completed."));

        const TransferScope scope{t.sim.site->GetHWID(), t.sim.site->CurExpanNum(), mode == 5};
        QCOMPARE(scope.lastChannelIndex(), lastChannel);
        const EEPromImage &ee = t.sim.site->eeprom();
        const SEEPromImage &see = t.sim.site->seeprom();
        const ItemEncoder encoder(t.sim.program(), scope);
        const QJsonObject dump = t.sim.sim.dump();
        for (const UnitMemoryMap &map : {scope.eepromMap(), scope.seepromMap()}) {
            const QString which = map.memory() == UnitMemory::EEProm ? QStringLiteral("eeprom") : QStringLiteral("seeprom");
            const QByteArray unit = QByteArray::fromHex(dump.value(which).toString().toLatin1());
            for (const MemoryItem &item : map.transferItems()) {
                const QByteArray encoded = encoder.encode(item, ee, see);
                const QByteArray held = unit.mid(item.address, item.length);
                // By design not byte for byte: the access codes (kept encoded, never uploaded),
                // the fields an LM6 keeps in its EEPROM (checked below), labels the unit leaves
                // empty (the images keep their text), erased numbers and colours (converted and
                // repaired), and channel lists cut at the last channel.
                const bool partial = (item.id == ItemId::MeterUnitIndex || item.id == ItemId::ChanDialOutList)
                                     && lastChannel < 31;
                if ((!item.upload && item.id != ItemId::ExpansionCount && item.id != ItemId::FirmWareVersionMajor
                     && item.id != ItemId::FirmWareVersionMinor)
                    || item.id == ItemId::DialOutPHNums || item.id == ItemId::StatusColors || partial
                    || (held.count(char(0xFF)) == held.size() && held.size() > 0))
                    continue;
                QVERIFY2(encoded == held, qPrintable(itemName(item.id) + QStringLiteral(" at ") + QString::number(item.address)));
            }
        }
        for (int c = 0; c <= lastChannel; ++c) {
            QCOMPARE(see.MeterLabels[size_t(c)], QStringLiteral("Meter %1").arg(c + 1));
            QCOMPARE(see.MeterMaxScale[size_t(c)], 100.0f);
            QCOMPARE(ee.HighAlarmC[size_t(c)], 90.0f);
        }
        QVERIFY(see.SiteLabel.startsWith(QLatin1String("Sim ")));
    }

    // Scales and limits that went bad in the unit come out as usable defaults, each reported.
    void repairsBadFloats()
    {
        TransferOnSim t({"--expansions", "1"});
        QVERIFY(t.connected);
        for (const char *line : {"badfloat 3 min nan", "badfloat 3 max inf", "badfloat 12 lowc nan", "badfloat 12 highc nan",
                                 "badfloat 30 loww inf", "badfloat 30 highw inf"})
            QCOMPARE(t.sim.sim.console(QString::fromLatin1(line)), QStringLiteral("ok"));
        // Channel 30 lies beyond the chassis fitted: only a 32-channel download repairs it.
        QCOMPARE(t.download(TransferMode::Everything32), ConfigTransfer::Outcome::Completed);
        const SEEPromImage &see = t.sim.site->seeprom();
        const EEPromImage &ee = t.sim.site->eeprom();
        QCOMPARE(see.MeterMinScale[2], -12.0f);
        QCOMPARE(see.MeterMaxScale[2], 12.0f);
        QCOMPARE(ee.LowAlarmC[11], -4.0f);
        QCOMPARE(ee.HighAlarmC[11], 4.0f);
        QCOMPARE(ee.LowAlarmNC[29], -2.0f);
        QCOMPARE(ee.HighAlarmNC[29], 2.0f);
        const QStringList messages = t.messages();
        QVERIFY(messages.contains(QStringLiteral("Meter max scale [0] can not be the same as meter min scale [0] on "
                                                 "Channel 3, defaulted to 12 and -12 respectively")));
        QVERIFY(messages.contains(QStringLiteral("Meter high critical alarm [0] can not be the same as meter low "
                                                 "critical alarm [0] on Channel 12, defaulted to 4 and -4 respectively")));
        QVERIFY(messages.contains(QStringLiteral("Meter high warning alarm [0] can not be the same as meter low "
                                                 "warning alarm [0] on Channel 30, defaulted to 2 and -2 respectively")));
    }

    // Each mode writes exactly what its rules select: counted per memory, with the items that
    // tell the rules apart present or absent.
    void uploadModesWriteTheirItems_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("eeWrites");
        QTest::addColumn<int>("seeWrites");
        QTest::addColumn<QStringList>("present"); // "ee ADDR LEN"
        QTest::addColumn<QStringList>("absent");
        const QStringList silenceAndTemperature{"ee 19 1", "ee 20 4", "ee 90 1", "ee 1012 4"};
        QTest::newRow("labels") << QStringList{} << "labels" << 1 << 8 + 1 + 4
                                << QStringList{"ee 8 1", "see 4906 128", "see 7978 16", "see 8410 128"}
                                << QStringList{"see 5034 128", "see 842 32"};
        QTest::newRow("config") << QStringList{} << "config" << 43 << 15
                                << silenceAndTemperature + QStringList{"see 1034 128", "see 1674 160", "see 7994 32"}
                                << QStringList{"see 4906 128", "see 7978 16", "ee 17 1", "ee 95 1", "ee 889 55", "ee 944 68"};
        QTest::newRow("config, first board") << QStringList{"--pcb-rev", "0"} << "config" << 39 << 15
                                             << QStringList{"ee 18 1", "ee 91 2"} << silenceAndTemperature;
        QTest::newRow("everything, 3 chassis") << QStringList{"--expansions", "3"} << "all" << 43 << 15 + 37
                                               << QStringList{"see 9050 128", "see 9434 128"} << QStringList{};
        QTest::newRow("32 channels, first board") << QStringList{"--pcb-rev", "0"} << "all32" << 39 << 15 + 37
                                                  << QStringList{"see 4906 128", "see 5290 128"} << silenceAndTemperature;
        QTest::newRow("factory defaults") << QStringList{} << "factory" << 0 << 95
                                          << QStringList{"see 22234 2", "see 22184 1", "see 28106 128", "see 28490 128"}
                                          << QStringList{"ee 58 2", "ee 8 1"};
        QTest::newRow("lm6 everything") << QStringList{"--variant", "lm6"} << "all" << 23 << 8
                                        << QStringList{"ee 3 1", "ee 73 1", "ee 74 4", "see 2576 16", "see 3096 72"}
                                        << QStringList{"ee 314 32", "ee 378 8", "ee 309 4", "ee 223 68"};
        QTest::newRow("lm6 config") << QStringList{"--variant", "lm6"} << "config" << 23 << 0 << QStringList{}
                                    << QStringList{"see 2576 16"};
    }
    void uploadModesWriteTheirItems()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, mode);
        QFETCH(int, eeWrites);
        QFETCH(int, seeWrites);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        TransferOnSim t(options);
        QVERIFY(t.connected);
        QCOMPARE(t.download(), ConfigTransfer::Outcome::Completed);
        QCOMPARE(t.upload(*uploadChoiceFromName(mode)), ConfigTransfer::Outcome::Completed);
        QCOMPARE(t.messages().back(), QStringLiteral("Upload of settings completed."));
        const std::vector<Write> writes = t.writes();
        QCOMPARE(countIn(writes, QStringLiteral("ee")), eeWrites);
        QCOMPARE(countIn(writes, QStringLiteral("see")), seeWrites);
        for (const QString &w : present) {
            const QStringList p = w.split(' ');
            QVERIFY2(hasWrite(writes, p[0], p[1].toInt(), p[2].toInt()), qPrintable(w));
        }
        for (const QString &w : absent) {
            const QStringList p = w.split(' ');
            QVERIFY2(!hasWrite(writes, p[0], p[1].toInt(), p[2].toInt()), qPrintable(w));
        }
    }

    // Right after a download nothing but the operation-mode byte goes out; one changed status
    // label sends every block of its area the unit's chassis use.
    // Who uploaded what: the mode, the items the unit took, the outcome; a download is no action.
    void anUploadIsAuditedWithTheItemsItWrote()
    {
        TransferOnSim t({"--expansions", "1"});
        QVERIFY(t.connected);
        Program &program = t.sim.program();
        AuditStore audit(program.dataDirectory() + QStringLiteral("history.sqlite"), program.clock(), {});
        program.setAuditTrail(&audit);
        program.currentUser = QStringLiteral("admin");
        QCOMPARE(t.download(), ConfigTransfer::Outcome::Completed);
        t.sim.site->seeprom().StatusLabels[2] = QStringLiteral("Door");
        QCOMPARE(t.upload({TransferMode::UploadChanges, false}), ConfigTransfer::Outcome::Completed);
        program.setAuditTrail(nullptr);
        const auto records = audit.records();
        QCOMPARE(records.size(), size_t(1));
        QCOMPARE(records[0].entry.user, QStringLiteral("admin"));
        QCOMPARE(records[0].entry.action, QStringLiteral("Configuration upload"));
        QCOMPARE(records[0].entry.parameters,
                 QStringLiteral("mode changes; 3 items written: OperationMode, StatusLabels (2 blocks)"));
        QCOMPARE(records[0].entry.result, QStringLiteral("completed"));
    }

    void uploadChangesOnly()
    {
        TransferOnSim t({"--expansions", "1"});
        QVERIFY(t.connected);
        QCOMPARE(t.download(), ConfigTransfer::Outcome::Completed);
        QVERIFY(!t.transfer.DataNeedsUpload());
        QCOMPARE(t.upload({TransferMode::UploadChanges, false}), ConfigTransfer::Outcome::Completed);
        QCOMPARE(t.writes(), (std::vector<Write>{{"ee", 8, 1}}));

        t.sim.site->seeprom().StatusLabels[2] = QStringLiteral("Door");
        QVERIFY(t.transfer.DataNeedsUpload());
        QCOMPARE(t.upload({TransferMode::UploadChanges, false}), ConfigTransfer::Outcome::Completed);
        QCOMPARE(t.writes(), (std::vector<Write>{{"ee", 8, 1}, {"see", 5418, 128}, {"see", 5546, 128}}));
        QCOMPARE(t.memory(QStringLiteral("seeprom"), 5418 + 32, 5), QByteArray("Door\0", 5));
        QVERIFY(!t.transfer.DataNeedsUpload());

        // Over the unit's web server nothing can be uploaded, so nothing is offered.
        t.sim.site->seeprom().StatusLabels[2] = QStringLiteral("Gate");
        t.sim.site->setConnectionType(Site::ConnWebServer);
        QVERIFY(!t.transfer.DataNeedsUpload());
    }

    // A read the unit fails keeps what the images held and says the download is incomplete;
    // the item is then written by the next "changes" upload, since the unit's value is unknown.
    void failedReadKeepsTheOldValue()
    {
        TransferOnSim t;
        QVERIFY(t.connected);
        t.sim.site->eeprom().PowerUPTMR = 1234;
        t.sim.site->seeprom().MeterLabels[0] = QStringLiteral("Kept label");
        const QString secondLabel = t.sim.site->seeprom().MeterLabels[1];
        QCOMPARE(t.sim.sim.console(QStringLiteral("fault read ee 58 x")), QStringLiteral("ok"));
        QCOMPARE(t.sim.sim.console(QStringLiteral("fault read see 4906 x")), QStringLiteral("ok"));
        QCOMPARE(t.download(), ConfigTransfer::Outcome::Incomplete);
        QCOMPARE(t.sim.site->eeprom().PowerUPTMR, quint16(1234));
        QCOMPARE(t.sim.site->seeprom().MeterLabels[0], QStringLiteral("Kept label"));
        QCOMPARE(t.sim.site->seeprom().MeterLabels[1], secondLabel); // the same block
        QCOMPARE(t.sim.site->seeprom().StatusLabels[0], QStringLiteral("Status 1"));
        QCOMPARE(t.transfer.missedItems(), 2);
        QCOMPARE(t.messages().back(), QStringLiteral("Download of settings incomplete: 2 of 76 items were not read; "
                                                     "they keep the values shown before the download."));

        QCOMPARE(t.upload({TransferMode::UploadChanges, false}), ConfigTransfer::Outcome::Completed);
        QCOMPARE(t.writes(), (std::vector<Write>{{"ee", 8, 1}, {"ee", 58, 2}, {"see", 4906, 128}}));
    }

    // The line going away under a download: the queue is emptied, the site disconnected, the
    // hold released, and the images keep what arrived.
    void connectionLostMidDownload()
    {
        TransferOnSim t;
        QVERIFY(t.connected);
        t.sim.site->seeprom().SiteLabel = QStringLiteral("Before");
        QObject::connect(&t.transfer, &ConfigTransfer::progressChanged, [&](int total, int remaining) {
            if (remaining == total - 10)
                t.sim.site->Disconnect();
        });
        QCOMPARE(t.download(), ConfigTransfer::Outcome::ConnectionLost);
        QVERIFY(!t.sim.site->IsConnected());
        QVERIFY(!t.sim.program().globalHold);
        QCOMPARE(t.transfer.remaining(), 0);
        QCOMPARE(t.transfer.doneItems(), 9);
        QCOMPARE(t.sim.site->eeprom().PTTData, quint8(t.memory(QStringLiteral("eeprom"), 18, 1).at(0)));
        QCOMPARE(t.sim.site->seeprom().SiteLabel, QStringLiteral("Before"));
        QCOMPARE(t.messages().back(), QStringLiteral("Download of settings interrupted: the connection was lost with 67 "
                                                     "of 76 items not read; the settings keep what arrived."));
    }

    // A site removed under a transfer ends it without a word to the unit, and no other site
    // stays held.
    void siteStoppedMidUpload()
    {
        TransferOnSim t;
        QVERIFY(t.connected);
        QCOMPARE(t.download(), ConfigTransfer::Outcome::Completed);
        QObject::connect(&t.transfer, &ConfigTransfer::progressChanged, [&](int total, int remaining) {
            if (remaining == total - 3)
                t.sim.site->stop();
        });
        QCOMPARE(t.upload({TransferMode::Everything, false}), ConfigTransfer::Outcome::ConnectionLost);
        QCOMPARE(int(t.writes().size()), 2);
        QVERIFY(!t.transfer.running());
        QVERIFY(!t.sim.program().globalHold);
    }

    // Whatever an import put into a label or a number, each is written as exactly its field:
    // the neighbouring fields in the unit stay as they were.
    void longTextsStayInTheirFields()
    {
        TransferOnSim t;
        QVERIFY(t.connected);
        QCOMPARE(t.download(), ConfigTransfer::Outcome::Completed);
        const QByteArray secondLabel = t.memory(QStringLiteral("seeprom"), 4922, 16);
        const QByteArray colours = t.memory(QStringLiteral("seeprom"), 7994, 32);
        t.sim.site->seeprom().MeterLabels[0] = QString(40, QLatin1Char('M'));
        t.sim.site->seeprom().SiteLabel = QString(40, QLatin1Char('S'));
        t.sim.site->seeprom().DialOutPHNums[0] = QString(60, QLatin1Char('5'));
        t.sim.site->seeprom().DialOutPHNums[1] = QStringLiteral("5551234");
        QCOMPARE(t.upload({TransferMode::Everything, false}), ConfigTransfer::Outcome::Completed);
        QVERIFY(hasWrite(t.writes(), QStringLiteral("see"), 1034, 128));
        QCOMPARE(t.memory(QStringLiteral("seeprom"), 4906, 16), QByteArray(16, 'M'));
        QCOMPARE(t.memory(QStringLiteral("seeprom"), 4922, 16), secondLabel);
        QCOMPARE(t.memory(QStringLiteral("seeprom"), 7978, 16), QByteArray(16, 'S'));
        QCOMPARE(t.memory(QStringLiteral("seeprom"), 7994, 32), colours);
        QCOMPARE(t.memory(QStringLiteral("seeprom"), 1066, 32),
                 PhoneNumber(t.sim.program()).toField(QStringLiteral("5551234"), t.sim.site->seeprom().DialOutPHNumsEN[1] != 0));
    }

    // The advanced commands ask first, and say so when the unit is offline.
    void advancedCommands()
    {
        TempHome home;
        Site site(*home.program, 0);
        AdvancedCommands commands(*home.program, site);
        QVERIFY(!commands.reboot());
        QCOMPARE(home.dialogs.count(QStringLiteral("question")), 1);
        QCOMPARE(home.dialogs.shown.back().title, QStringLiteral("Proceed with reboot of ") + site.siteLabel() + '?');
        home.dialogs.answerNext(true);
        QVERIFY(!commands.factoryReset());
        QCOMPARE(home.dialogs.lastText(), QStringLiteral("Unable to issue a factory reset command.  Unit is offline."));
        QVERIFY(!commands.detectChassis());
        QCOMPARE(home.dialogs.lastText(), QStringLiteral("Unable to issue a detect QD8 command.  Unit is offline."));
        QCOMPARE(home.dialogs.shown.back().icon, Dialogs::Icon::Critical);

        TransferOnSim t;
        QVERIFY(t.connected);
        t.sim.home.dialogs.answerNext(true);
        QVERIFY(AdvancedCommands(t.sim.program(), *t.sim.site).reboot());
    }

    // Without the unit's version, or over the web server, nothing starts.
    void unknownVersionStartsNothing()
    {
        TempHome home;
        Site site(*home.program, 0);
        ConfigTransfer transfer(*home.program, site);
        QVERIFY(!transfer.ProcessDownload(TransferMode::Everything));
        QVERIFY(!transfer.ProcessUpload({TransferMode::Everything, false}));
        QCOMPARE(home.dialogs.lastText(), QStringLiteral("Undetermined unit hardware/firmware version.  Please connect first."));
        QCOMPARE(transfer.remaining(), 0);
        QVERIFY(!home.program->globalHold);

        // Over the unit's web server, whose version is always known, no memory can be moved.
        site.setConnectionType(Site::ConnWebServer);
        QVERIFY(!transfer.ProcessDownload(TransferMode::Everything));
        QVERIFY(home.program->messageLog().rows().back().message.startsWith(QLatin1String("Webserver communication")));
        QVERIFY(!home.program->globalHold);
    }
};

KORVO_TEST(ConfigTransferTest)
#include "tst_configtransfer.moc"
