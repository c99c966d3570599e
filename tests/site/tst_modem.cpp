#include "IvqSerialComm.h"
#include "ModemDialer.h"
#include "PtyPeer.h"
#include "SiteWithSim.h"
#include "TestRegistry.h"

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

    void modemWithoutOkIsNotDialled()
    {
        TempHome home;
        PtyPeer modem;
        modem.mapAsPort(home.program->portMapDirectory(), 1);
        QByteArray heard;
        modem.setRawReply([&](const QByteArray &chunk) {
            heard += chunk;
            return chunk.contains('\r') && chunk.startsWith("AT") ? QByteArray("\r\nERROR\r\n") : QByteArray();
        });
        Program &p = *home.program;
        p.siteData(0).eeprom.SERIALPW[3] = QString::fromLatin1(QByteArray("40617395").toBase64());
        p.siteData(0).record.Ser.PortNum = 1;
        p.siteData(0).record.ConnType = Site::ConnModem;
        p.siteData(0).record.Mdm.PortNum = 1;
        p.siteData(0).record.Mdm.PhoneNum = QStringLiteral("5550100");
        Site site(p, 0);
        site.setAccessLevel(3);
        QVERIFY(!site.Connect());
        QVERIFY2(!heard.contains("ATDT"), heard.constData());
        QVERIFY(heard.contains("ATQ0V1X4W1E1\r"));
        QCOMPARE(site.connectionState(), ConnectionState::Disconnected);
        QVERIFY(logged(p, QStringLiteral("Modem response: ERROR")));
    }

    void modemReplyAsShown()
    {
        QCOMPARE(ModemDialer::shown("ATZ\r\r\nOK\r\n"), QStringLiteral("ATZ    OK"));
    }
};

KORVO_TEST(TestModem)
#include "tst_modem.moc"
