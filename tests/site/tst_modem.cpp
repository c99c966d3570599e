#include "IvqSerialComm.h"
#include "ModemDialer.h"
#include "PtyPeer.h"
#include "SiteWithSim.h"
#include "TestRegistry.h"

namespace {

// A scripted modem on COM1 of a temporary home that keeps every byte it heard.
struct ModemOnCom1
{
    explicit ModemOnCom1(std::function<QByteArray(const QByteArray &)> reply)
    {
        peer.mapAsPort(home.program->portMapDirectory(), 1);
        peer.setRawReply([this, reply = std::move(reply)](const QByteArray &chunk) {
            heard += chunk;
            return reply(chunk);
        });
    }
    TempHome home;
    PtyPeer peer;
    QByteArray heard;
};

} // namespace

// Connecting through a dial-up modem in front of the unit.
class TestModem : public QObject
{
    Q_OBJECT

    static bool logged(Program &p, const QString &text)
    {
        for (const auto &row : p.messageLog().rows())
            if (row.message.contains(text))
                return true;
        return false;
    }

    // Site 0 dials the number through a modem on COM1, with the unit's Master code.
    static void dialThroughModemOnCom1(Program &p, const QString &phone)
    {
        p.siteData(0).eeprom.SERIALPW[3] = QString::fromLatin1(QByteArray("40617395").toBase64());
        p.siteData(0).record.Ser.PortNum = 1;
        p.siteData(0).record.ConnType = Site::ConnModem;
        p.siteData(0).record.Mdm.PortNum = 1;
        p.siteData(0).record.Mdm.PhoneNum = phone;
    }

private slots:
    void dialsAndConnectsThroughTheModem()
    {
        SiteWithSim s({"--modem", "--phone", "5550100"});
        QVERIFY2(s.started, qPrintable(s.sim.output()));
        s.record().ConnType = Site::ConnModem;
        s.record().Mdm.PortNum = 1;
        s.record().Mdm.PhoneNum = QStringLiteral("555-0100");
        QVERIFY(s.site->Connect());
        QCOMPARE(s.site->connectTypeLabel(), QStringLiteral("Com 1"));
        QVERIFY(logged(s.program(), QStringLiteral("Modem response: ")));
        QVERIFY(logged(s.program(), QStringLiteral("CONNECT")));
        QVERIFY(logged(s.program(), QStringLiteral("Initializing data stream.  Please Wait...")));
        QCOMPARE(int(s.site->GetHWID()), 0);

        s.site->Disconnect();
        QCOMPARE(s.site->connectionState(), ConnectionState::Disconnected);
    }

    // The carrier goes in the middle of a call: the modem is back in its command mode and echoes
    // the frames it is sent. An echo is not the unit's answer, so the line is lost and said so.
    void aDroppedCarrierLosesTheLine()
    {
        SiteWithSim s({"--modem", "--phone", "5550100", "--dial-ms", "200"});
        QVERIFY2(s.started, qPrintable(s.sim.output()));
        s.record().ConnType = Site::ConnModem;
        s.record().Mdm.PortNum = 1;
        s.record().Mdm.PhoneNum = QStringLiteral("555-0100");
        s.record().Mdm.UpInt = 200;
        QVERIFY(s.site->Connect());
        int lost = 0;
        QObject::connect(s.site.get(), &Site::connectionLost, [&lost] { ++lost; });
        QCOMPARE(s.sim.console(QStringLiteral("modem drop")), QStringLiteral("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(lost, 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(s.site->connectionState(), ConnectionState::Disconnected, 10000);
        QVERIFY(logged(s.program(), QStringLiteral("Connection lost on site ")));
    }

    void modemWithoutOkIsNotDialled()
    {
        ModemOnCom1 modem([](const QByteArray &chunk) {
            return chunk.contains('\r') && chunk.startsWith("AT") ? QByteArray("\r\nERROR\r\n") : QByteArray();
        });
        const QByteArray &heard = modem.heard;
        Program &p = *modem.home.program;
        dialThroughModemOnCom1(p, QStringLiteral("5550100"));
        Site site(p, 0);
        site.setAccessLevel(3);
        QVERIFY(!site.Connect());
        QVERIFY2(!heard.contains("ATDT"), heard.constData());
        QVERIFY(heard.contains("ATQ0V1X4W1E1\r"));
        QCOMPARE(site.connectionState(), ConnectionState::Disconnected);
        QVERIFY(logged(p, QStringLiteral("Modem response: ERROR")));
    }

    void modemStringsWithForeignCharactersAreRefused_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << "Q0V1X4W1E1" << "9,(555) 010-0#*" << false;
        QTest::newRow("init with S registers") << "&FS0=1%C0\\N3" << "5550100" << false;
        QTest::newRow("CR in the number") << "Q0V1X4W1E1" << "5550100\rATH" << true;
        QTest::newRow("LF in the number") << "Q0V1X4W1E1" << "5550100\n" << true;
        QTest::newRow("letter in the number") << "Q0V1X4W1E1" << "555O100" << true;
        QTest::newRow("CR in the init string") << "Q0\rATDT911" << "5550100" << true;
        QTest::newRow("non-ASCII init") << "Q0\u00e9" << "5550100" << true;
    }
    void modemStringsWithForeignCharactersAreRefused()
    {
        QFETCH(QString, settings);
        QFETCH(QString, phone);
        QFETCH(bool, refused);
        QCOMPARE(!ModemDialer::problem(settings, phone).isEmpty(), refused);
    }

    // A number with a CR in it (from an imported site file) would end ATDT early and run the rest
    // as a command of the modem's: nothing goes to the modem, and the log says why.
    void aRefusedNumberIsNeverDialled()
    {
        ModemOnCom1 modem([](const QByteArray &) { return QByteArray("\r\nOK\r\n"); });
        const QByteArray &heard = modem.heard;
        Program &p = *modem.home.program;
        dialThroughModemOnCom1(p, QStringLiteral("5550100\rATH"));
        Site site(p, 0);
        site.setAccessLevel(3);
        QVERIFY(!site.Connect());
        QVERIFY2(!heard.contains("ATQ0") && !heard.contains("ATDT"), heard.toHex().constData());
        QVERIFY(logged(p, QStringLiteral("holds a character the modem must not be sent")));
    }

    void modemReplyAsShown()
    {
        QCOMPARE(ModemDialer::shown("ATZ\r\r\nOK\r\n"), QStringLiteral("ATZ    OK"));
    }
};

KORVO_TEST(TestModem)
#include "tst_modem.moc"
