#include "SimProcess.h"
#include "TestRegistry.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// korvoctl as a black box against the simulated unit: its output lines and exit status.
class TestKorvoCtl : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    SimProcess sim;

    struct Run
    {
        int status;
        QString out;
        QString err;
    };

    Run korvoctl(const QStringList &args)
    {
        QProcess p;
        p.start(qEnvironmentVariable("KORVOCTL"), args);
        p.closeWriteChannel();
        if (!p.waitForFinished(30000))
            return {-1, {}, QStringLiteral("timed out")};
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    QStringList base() const
    {
        return {QStringLiteral("--home"), home.path(), QStringLiteral("--port"), QStringLiteral("1"),
                QStringLiteral("--code"), QStringLiteral("40617395")};
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sim.start({QStringLiteral("--home"), home.path(), QStringLiteral("--port"), QStringLiteral("1")}),
                 qPrintable(sim.output()));
    }

    void commands_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::newRow("ping") << QStringList{"ping"} << 0 << "code=1\n";
        QTest::newRow("version") << QStringList{"version"} << 0 << "fw=2.05 hwid=0\n";
        QTest::newRow("eeprom write") << QStringList{"eeprom-write", "0x310", "0a0b0c"} << 0 << "code=1\n";
        QTest::newRow("eeprom read back") << QStringList{"eeprom-read", "784", "3"} << 0 << "0a0b0c\n";
        QTest::newRow("seeprom write") << QStringList{"seeprom-write", "3000", "c0ffee"} << 0 << "code=1\n";
        QTest::newRow("seeprom read back") << QStringList{"seeprom-read", "3000", "3"} << 0 << "c0ffee\n";
        QTest::newRow("send ping") << QStringList{"send", "74"} << 0 << "code=1 body=6b\n";
        QTest::newRow("send unknown") << QStringList{"send", "0x01", "00"} << 1 << "code=254 body=63\n";
    }

    void commands()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        const Run r = korvoctl(base() + args);
        QCOMPARE(r.out, out);
        QCOMPARE(r.status, status);
    }

    void refusalsAndBadArguments()
    {
        Run r = korvoctl({"--home", home.path(), "--port", "1", "--code", "1111", "ping"});
        QCOMPARE(r.out, QStringLiteral("code=251\n"));
        QCOMPARE(r.status, 1);

        for (const QStringList &bad : {QStringList{"--port", "1", "frobnicate"}, QStringList{"ping"},
                                       QStringList{"--port", "1", "--device", "/dev/null", "ping"},
                                       QStringList{"--port", "1", "eeprom-read", "0", "0"},
                                       QStringList{"--port", "1", "eeprom-write", "0", "abc"},
                                       QStringList{"--port", "0", "ping"}}) {
            r = korvoctl(QStringList{"--home", home.path()} + bad);
            QVERIFY2(r.status == 2, qPrintable(bad.join(' ') + " -> " + r.out + r.err));
            QVERIFY(r.err.contains(QLatin1String("usage: korvoctl")));
        }
    }

    void deviceByPath()
    {
        const Run r = korvoctl({"--device", sim.devicePath(), "--code", "40617395", "ping"});
        QCOMPARE(r.out, QStringLiteral("code=1\n"));
    }

    void missingPortIsRefused()
    {
        const Run r = korvoctl({"--home", home.path(), "--port", "9", "--timeout", "200", "ping"});
        QCOMPARE(r.status, 1);
    }
};

KORVO_TEST(TestKorvoCtl)
#include "tst_korvoctl.moc"
