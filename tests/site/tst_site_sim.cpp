/*
 * Exercises the Site's low-level calls against a simulator process. init starts the simulator with
 * a COM2 port and code 2222 for level 0, builds a Site for site index 0, opens its serial link
 * directly and stores codes for levels 0 and 3. cleanup destroys site, simulator and home in that
 * order. The tests call IsResponding, cmdKorvo, validateResponse and the EEPROM and SEEPROM
 * helpers, and check raw answers and result codes.
 */
#include "IvqSerialComm.h"
#include "KorvoCommands.h"
#include "SimProcess.h"
#include "Site.h"
#include "TempHome.h"
#include "TestRegistry.h"

#include <QFile>
#include <QTest>

// The whole stack against the simulated unit: QSerialPort on its pseudo-terminal, the link's
// framing, the site's exchange and the unit's own checks of codes, commands and parameters.
class TestSiteWithSimulator : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<Site> site;

    // Codes are stored base64 encoded in the EEPROM SERIALPW slot for the given level, where the
    // site reads them from.
    void useCode(int level, const char *code)
    {
        home->program->siteData(0).eeprom.SERIALPW[size_t(level)] = QString::fromLatin1(QByteArray(code).toBase64());
    }

private slots:
    void init()
    {
        home = std::make_unique<TempHome>();
        sim = std::make_unique<SimProcess>();
        QVERIFY2(sim->start({QStringLiteral("--home"), home->path(), QStringLiteral("--port"), QStringLiteral("2"),
                             QStringLiteral("--code"), QStringLiteral("0=2222")}),
                 qPrintable(sim->output()));
        // The simulator must have created the COM2 entry in the port map directory before the site
        // tries to open port 2.
        QVERIFY(QFile::exists(home->program->portMapDirectory() + QStringLiteral("COM2")));
        site = std::make_unique<Site>(*home->program, 0);
        site->serialLink().setPortNum(2);
        site->serialLink().vqcConnect();
        QVERIFY(site->serialLink().isConnected());
        useCode(3, "40617395");
        useCode(0, "2222");
        site->setAccessLevel(3);
    }

    void cleanup()
    {
        // The site is destroyed first, so its link is torn down while the simulator still exists.
        site.reset();
        sim.reset();
        home.reset();
    }

    void pingAndVersion()
    {
        QCOMPARE(int(site->IsResponding()), 1);
        // 3 is the access level; validateResponse returning 1 accepts the answer, which must begin
        // with "k2.05".
        const QByteArray answer = site->cmdKorvo(3, KorvoCmd::FirmwareVersion);
        QCOMPARE(int(site->validateResponse(answer, QStringLiteral("download unit fw version"))), 1);
        QVERIFY2(answer.startsWith("k2.05"), answer.constData());
    }

    void memoryWritesReadBack()
    {
        // A 7-byte EEPROM write at 0x300 and a 200-byte SEEPROM write at 20000 must each read back
        // byte for byte.
        const QByteArray data = QByteArray::fromHex("c0db00ff7f0102");
        QVERIFY(site->EEPROMWrite(3, quint8(data.size()), Site::addressBytes(0x300), data));
        QCOMPARE(site->EEPROMRead(3, quint8(data.size()), Site::addressBytes(0x300)).toHex(), data.toHex());

        const QByteArray text = QByteArray(200, 'A');
        QVERIFY(site->SEEPROMWrite(3, 200, Site::addressBytes(20000), text));
        QCOMPARE(site->SEEPROMRead(3, 200, Site::addressBytes(20000)), text);
    }

    void unitRefusals()
    {
        // A code the unit does not know.
        useCode(3, "99999999");
        // With an unknown code the read returns empty, the result code is 251, and the log names
        // the address and "Invalid password".
        QVERIFY(site->EEPROMRead(3, 4, Site::addressBytes(2304)).isEmpty());
        QCOMPARE(int(site->lastResultCode()), 251);
        QCOMPARE(home->program->messageLog().rows().back().message,
                 QStringLiteral("EEPROM read from address 2304 - Invalid password"));
        useCode(3, "40617395");

        // A command the unit does not have.
        QCOMPARE(int(site->validateResponse(site->cmdKorvo(3, 0x01), QStringLiteral("x"))), 254);
        // Too few parameter bytes.
        QCOMPARE(int(site->validateResponse(site->cmdKorvo(3, KorvoCmd::EEPROMRead, QByteArray(1, '\x04')), QString())), 252);
        // A reader may read but not write.
        QVERIFY(!site->EEPROMRead(0, 2, Site::addressBytes(0)).isEmpty());
        // Level 0 may read, but its write is refused with result code 253.
        QVERIFY(!site->EEPROMWrite(0, 1, Site::addressBytes(0x300), "\x01"));
        QCOMPARE(int(site->lastResultCode()), 253);
    }
};

KORVO_TEST(TestSiteWithSimulator)
#include "tst_site_sim.moc"
