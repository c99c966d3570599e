/*
 * Drives a simulated unit through whole firmware flashes, both through the korvoctl command line
 * and through FirmwareFile, FirmwareSession and FirmwareUpdate directly, and then checks what the
 * simulator reports its flash holds. Each test starts a simulator in its own temporary home,
 * builds a toolchain image, packs it into a .kff container and flashes it. flashOf and
 * expectedFlash turn the simulator's dump and the image into two 64 KiB pictures that must match
 * byte for byte. The cases cover the version question against the unit's 2.05, damaged files that
 * must be refused before any write, a cable pulled mid-flash and then finished in recovery, and a
 * flash that saves and restores the configuration.
 */
#include "CtlRun.h"
#include "FirmwareFile.h"
#include "FirmwareKey.h"
#include "FirmwareSession.h"
#include "FirmwareUpdate.h"
#include "HexText.h"
#include "SimProcess.h"
#include "TempHome.h"
#include "TestRegistry.h"

#include <QFile>
#include <algorithm>
#include <QJsonArray>
#include <QTest>
#include <QTimer>

using namespace HexText;

// Flashing the simulated unit end to end, through korvoctl and through the updater's own
// classes: the unit's flash must end up holding exactly the image's program data.
class FlashTest : public QObject
{
    Q_OBJECT

    static QString write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        // Returns the path only when the file opened and every byte was written, and an empty
        // string otherwise, so callers can test the result with isEmpty.
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? path : QString();
    }

    static bool startSim(SimProcess &sim, const QString &home)
    {
        // The window test starts its simulator with these same arguments, so both files run
        // against the same simulated unit.
        return sim.start({"--home", home, "--port", "1", "--tick", "0", "--quiet", "--restart-ms", "300"});
    }

    static CtlRun korvoctl(const QString &home, const QStringList &args)
    {
        return runKorvoctl(QStringList{"--home", home, "--port", "1", "--code", "40617395"} + args, {}, 120000);
    }

    // The simulator's flash as one 64 KiB image (erased bytes 0xFF).
    static QByteArray flashOf(const QJsonObject &state)
    {
        // Unwritten bytes stay 0xFF, the same fill expectedFlash uses, so comparing the two
        // pictures also proves nothing was written outside the blocks the image holds.
        QByteArray flash(65536, char(0xFF));
        for (const QJsonValue &block : state.value("flash").toArray()) {
            const QByteArray data = QByteArray::fromHex(block["data"].toString().toLatin1());
            // Each dumped block lands at its own address, so blocks may come in any order and
            // leave gaps between them.
            flash.replace(block["address"].toInt(), data.size(), data);
        }
        return flash;
    }

    // What the unit's flash holds after the image: its code from 0 and the row at 0xFF38.
    static QByteArray expectedFlash(const ToolchainImage &image)
    {
        QByteArray flash(65536, char(0xFF));
        flash.replace(0, image.code.size(), image.code);
        // 0xFF38 is 200 bytes below the end of the 64 KiB picture, so the last row has to fit in
        // those 200 bytes.
        flash.replace(0xFF38, image.lastRow.size(), image.lastRow);
        return flash;
    }

    static QString encode(const QString &home, const ToolchainImage &image)
    {
        const QString hex = write(home + "/fw.hex", image.hex);
        const CtlRun run = runKorvoctl({"--home", home, "firmware", "encode", hex, "--version", "3.1", "--to",
                                        home + "/fw.kff"});
        // Only an exit status of 0 together with the exact line "encoded=3.1" counts as success,
        // and anything else yields an empty path that the callers verify against.
        return run.status == 0 && run.out == "encoded=3.1\n" ? home + "/fw.kff" : QString();
    }

private slots:
    void toolchainImageIsFlashedWhole()
    {
        TempHome home;
        SimProcess sim;
        QVERIFY(startSim(sim, home.path()));
        const ToolchainImage image = toolchainImage(home.path(), 1000);
        QVERIFY(!image.hex.isEmpty());
        const QString kff = encode(home.path(), image);
        QVERIFY(!kff.isEmpty());

        const CtlRun info = runKorvoctl({"--home", home.path(), "firmware", "info", kff});
        QCOMPARE(info.status, 0);
        QVERIFY2(info.out.startsWith("version=3.1 records="), qPrintable(info.out));
        // info must report the container's version and total data bytes before anything is
        // flashed.
        QVERIFY2(info.out.endsWith(" bytes=1014\n"), qPrintable(info.out)); // code, last row, fuses, EEPROM

        const CtlRun flash = korvoctl(home.path(), {"firmware", "flash", kff});
        QVERIFY2(flash.status == 0, qPrintable(flash.out + flash.err));
        // The tool prints the unit's running version first and the flashed version second, so the
        // exact text also checks the order of the two steps.
        QCOMPARE(flash.out, QStringLiteral("version=2.05\nflashed=3.1\n"));
        const QJsonObject state = sim.dump();
        QVERIFY(flashOf(state) == expectedFlash(image));
        QCOMPARE(state.value("fuses").toObject().size(), 1); // both bytes of the fuse row at its address
        // A normal flash must not leave the unit in recovery mode, unlike the interrupted flash
        // test.
        QCOMPARE(state.value("recovery").toBool(), false);
    }

    // The simulated unit runs 2.05: only a newer file goes on without the question, and a No
    // to it leaves the unit alone.
    void versionQuestion_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<bool>("asked");
        // The unit runs 2.05, so major 2 with minor 5 counts as the same version, and 1.20 counts
        // as older even though 20 > 5, because the major number is compared first.
        QTest::newRow("same") << 2 << 5 << true;
        QTest::newRow("older") << 1 << 20 << true;
        QTest::newRow("newer minor") << 2 << 6 << false;
        QTest::newRow("newer major") << 3 << 0 << false;
    }
    void versionQuestion()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(bool, asked);
        TempHome home;
        SimProcess sim;
        QVERIFY(startSim(sim, home.path()));
        QString error;
        const QString kff = home.path() + "fw.kff";
        QVERIFY2(FirmwareFile::encode(*home.program, write(home.path() + "fw.hex", toolchainImage(home.path(), 64).hex),
                                      kff, major, minor, error),
                 qPrintable(error));
        FirmwareFile firmware(*home.program);
        // Confirmed only covers loading the file. The version question under test comes from run,
        // since Options{} leaves versionConfirmed unset, unlike the interrupted flash test.
        QVERIFY(firmware.LoadKFFFile(kff, FirmwareFile::VersionQuestion::Confirmed));
        FirmwareSession session(*home.program);
        session.setPassword("40617395");
        FirmwareUpdate update(*home.program, session, firmware, kff);
        // No answer is queued with the dialogs, and run must return false exactly when the
        // question came up.
        QCOMPARE(update.run(1, FirmwareUpdate::Options{}), !asked);
        const bool questioned = std::any_of(home.dialogs.shown.begin(), home.dialogs.shown.end(), [](const auto &box) {
            return box.title == QStringLiteral("Same or newer version found.");
        });
        QCOMPARE(questioned, asked);
        // An empty flash list in the dump means not a single block reached the unit.
        QCOMPARE(sim.dump().value("flash").toArray().isEmpty(), asked);
    }

    void refusedFilesNeverReachTheUnit_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        // Container damage is caught with the file's generic invalid-file message, while HEX
        // damage is reported by line number once the container has opened.
        QTest::newRow("damaged container") << "container" << QString::fromLatin1(FirmwareFile::InvalidFile);
        QTest::newRow("HEX checksum") << "checksum" << "Line 3 has a wrong checksum.";
    }
    void refusedFilesNeverReachTheUnit()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        TempHome home;
        SimProcess sim;
        QVERIFY(startSim(sim, home.path()));
        ToolchainImage image = toolchainImage(home.path(), 200);
        const QString kff = home.path() + "bad.kff";
        ContainerVersion version;
        version.signature = "KFW";
        version.major = 3;
        version.minor = 1;
        if (damage == "checksum") {
            // The first indexOf finds the second record's colon and the second finds the third's.
            // Offset 10 from that colon is the second digit of the first data byte, since a record
            // reads colon, count, address, type, then data.
            const qsizetype third = image.hex.indexOf(":", image.hex.indexOf(":", 1) + 1);
            image.hex[third + 10] = image.hex.at(third + 10) == '0' ? '1' : '0';
        }
        // Packs the HEX directly with the key for version 3.1, so the damaged HEX still ends up in
        // a container and the refusal has to come from the flash command.
        QVERIFY(modMD5Shell::EncMD5(*home.program, write(home.path() + "bad.hex", image.hex), kff,
                                    FirmwareKey::keyText(*home.program, 3, 1), FirmwareFile::header(home.clock.now()),
                                    version));
        if (damage == "container") {
            QFile f(kff);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            // XOR with 0x01 always changes the byte, so the container's own check fails no matter
            // what value the byte held.
            bytes[bytes.size() - image.hex.size() - 3] ^= 0x01; // inside the check value
            f.seek(0);
            f.write(bytes);
        }
        const CtlRun flash = korvoctl(home.path(), {"firmware", "flash", kff});
        QCOMPARE(flash.status, 1);
        QVERIFY2(flash.err.contains(message), qPrintable(flash.err));
        QCOMPARE(flash.out, QString());
        const QJsonObject state = sim.dump();
        // The line still in data mode, no flash blocks and firmware 2.05 together show the unit
        // never entered its loader.
        QCOMPARE(state.value("line").toString(), QStringLiteral("data"));
        QVERIFY(state.value("flash").toArray().isEmpty());
        QCOMPARE(state.value("firmware").toString(), QStringLiteral("2.05"));
    }

    // The cable is pulled in the middle of the flash: the unit is left in its loader, and a flash
    // in recovery mode after a power cycle writes the whole image.
    void interruptedFlashFinishesInRecovery()
    {
        TempHome home;
        SimProcess sim;
        QVERIFY(startSim(sim, home.path()));
        const ToolchainImage image = toolchainImage(home.path(), 4000);
        const QString kff = encode(home.path(), image);
        QVERIFY(!kff.isEmpty());

        FirmwareFile firmware(*home.program);
        QVERIFY(firmware.LoadKFFFile(kff, FirmwareFile::VersionQuestion::Confirmed));
        FirmwareSession session(*home.program);
        session.setPassword("40617395");
        bool unplugged = false;
        // The flag makes the unplug happen once, on the first progress report of at least 10 done.
        connect(&session, &FirmwareSession::progressChanged, this, [&](int done, int) {
            if (done >= 10 && !unplugged) {
                unplugged = true;
                // The unplug is deferred to the next event-loop pass rather than issued while the
                // progress signal is still being emitted.
                QTimer::singleShot(0, this, [&] { sim.console("unplug"); });
            }
        });
        FirmwareUpdate update(*home.program, session, firmware, kff);
        FirmwareUpdate::Options options;
        options.versionConfirmed = true;
        QVERIFY(!update.run(1, options));
        QVERIFY(unplugged);
        QCOMPARE(home.dialogs.lastText(), QStringLiteral("Flash Data Error."));
        // A partial write must differ from the full image, otherwise the recovery step below would
        // prove nothing.
        QVERIFY(flashOf(sim.dump()) != expectedFlash(image));

        // The console's "ok" and the simulator's report of the new device may come in either order.
        sim.console("replug");
        // Waiting for the simulator's replug report makes sure the device exists again before
        // recovery power-up, whichever of the two outputs arrives first.
        QVERIFY(sim.waitForOutput("korvo-sim: replugged on "));
        QCOMPARE(sim.console("power recovery"), QStringLiteral("ok"));
        // The unit answers nothing but its loader now.
        QCOMPARE(korvoctl(home.path(), {"version"}).status, 1);
        const CtlRun flash = korvoctl(home.path(), {"firmware", "flash", kff, "--recovery"});
        QVERIFY2(flash.status == 0, qPrintable(flash.out + flash.err));
        // In recovery the tool reports "recovery" instead of a running version, because only the
        // loader answers.
        QCOMPARE(flash.out, QStringLiteral("version=recovery\nflashed=3.1\n"));
        const QJsonObject state = sim.dump();
        QVERIFY(flashOf(state) == expectedFlash(image));
        // After the recovery flash the full image is in place and the recovery flag is cleared.
        QCOMPARE(state.value("recovery").toBool(), false);
    }

    void keptConfigurationComesBack()
    {
        TempHome home;
        SimProcess sim;
        QVERIFY(startSim(sim, home.path()));
        const QString kff = encode(home.path(), toolchainImage(home.path(), 300));
        QVERIFY(!kff.isEmpty());
        // A site label and a meter label the factory settings would not bring back.
        QCOMPARE(korvoctl(home.path(), {"seeprom-write", "7978", QByteArray("Pump Station 7\0\0", 16).toHex()}).status, 0);
        QCOMPARE(korvoctl(home.path(), {"seeprom-write", "4906", QByteArray("Inlet PSI").toHex()}).status, 0);
        QCOMPARE(korvoctl(home.path(), {"config", "download", home.path() + "before.txt"}).status, 0);

        const CtlRun flash = korvoctl(home.path(), {"firmware", "flash", kff, "--keep-config"});
        QVERIFY2(flash.status == 0, qPrintable(flash.out + flash.err));
        // The five steps are: configuration saved, the version before, flashed, the version after
        // the restart, and configuration restored.
        const QStringList steps = flash.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(steps.size(), 5);
        QVERIFY2(steps[0].startsWith("config-saved=" + home.path() + "fw config ") && steps[0].endsWith(".txt"),
                 qPrintable(steps[0]));
        // "config-saved=" is 13 characters long, so mid(13) leaves only the saved file's path.
        QVERIFY(QFile::exists(steps[0].mid(13)));
        QCOMPARE(steps.mid(1, 3), (QStringList{"version=2.05", "flashed=3.1", "restarted=2.06"}));
        QVERIFY2(steps[4].startsWith("config-restored=") && steps[4].endsWith(" items"), qPrintable(steps[4]));

        QCOMPARE(korvoctl(home.path(), {"config", "download", home.path() + "after.txt"}).status, 0);
        const CtlRun diff = korvoctl(home.path(), {"config", "diff", home.path() + "before.txt"});
        QCOMPARE(diff.status, 0);
        // diff returns status 0 with no output only when the configuration after the flash matches
        // the one saved before it.
        QCOMPARE(diff.out, QString());

        const CtlRun trail = runKorvoctl({"--home", home.path(), "audit", "--action", "Firmware flash"});
        // Exactly one audit line must exist for the action, and its tab-separated tail names the
        // file, both versions and every step taken.
        QCOMPARE(trail.out.count('\n'), 1);
        QVERIFY2(trail.out.endsWith("\tFirmware flash\tfile " + kff
                                    + ", version 3.1, unit had 2.05\t"
                                      "flashed; restarted with 2.06; configuration restored\n"),
                 qPrintable(trail.out));
    }
};

KORVO_TEST(FlashTest)
#include "tst_flash.moc"
