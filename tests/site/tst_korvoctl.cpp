#include "SimProcess.h"
#include "TestRegistry.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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

    void siteCommands()
    {
        QCOMPARE(sim.console("meter 2 12.5"), QStringLiteral("ok"));
        QCOMPARE(sim.console("status 2 on"), QStringLiteral("ok"));
        struct Case
        {
            QStringList args;
            int status;
            QString pattern;
        };
        const QString log = home.filePath(QStringLiteral("hw.txt"));
        const QList<Case> cases = {
            {{"identify"}, 0, "^fw=2\\.05 hwid=0 pcb=1 expansions=0\n$"},
            {{"poll", "0"}, 0, "ch=2 value=12\\.50 status=on raise=open lower=open\n"},
            {{"poll", "2"}, 1, "^no such group"},
            {{"relay", "3", "lower", "pulse", "50"}, 0, "^code=1\n$"},
            {{"latch", "7", "raise", "close"}, 0, "^code=1\n$"},
            {{"poll", "0"}, 0, "ch=7 value=\\S+ status=\\w+ raise=closed lower=open\n"},
            {{"latch", "1", "raise", "close"}, 1, "^code=248\n$"},
            {{"clock"}, 0, "^clock=\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d\n$"},
            {{"clock", "set"}, 0, "^code=1\n$"},
            {{"special", "7"}, 0, "^temperature=-?\\d+\\.\\d [CF]\n$"},
            {{"special", "3"}, 0, "^silence=(Audio Present|Silence Detected)\n$"},
            {{"hwlog", log}, 0, "^code=1\n$"},
            {{"watch", "--count", "2"}, 0, "^(Connection status: Connected\n)?group=0 values=[^\n]+\ngroup=0 values="},
            {{"relay", "0", "raise", "press"}, 2, "^$"},
            {{"watch", "--count"}, 2, "^$"},
        };
        for (const Case &c : cases) {
            const Run r = korvoctl(base() + c.args);
            const QString what = c.args.join(' ') + " -> " + r.out + r.err;
            QVERIFY2(r.status == c.status, qPrintable(what));
            QVERIFY2(QRegularExpression(c.pattern).match(r.out).hasMatch(), qPrintable(what));
        }
        QVERIFY(QFile::exists(log));
    }

    void dumpConfigReadsEveryItem()
    {
        const QString dump = home.filePath(QStringLiteral("dump.txt"));
        QCOMPARE(korvoctl(base() + QStringList{"eeprom-write", "0x310", "0a0b0c"}).status, 0);
        const Run r = korvoctl(base() + QStringList{"dump-config", dump});
        QCOMPARE(r.status, 0);
        QFile file(dump);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(r.out, QStringLiteral("items=%1\n").arg(lines.size()));
        static const QRegularExpression line(QStringLiteral("^(EEPROM|SEEPROM) (\\d+) (\\d+) ([0-9a-f]*)$"));
        for (const QString &l : lines) {
            const auto m = line.match(l);
            QVERIFY2(m.hasMatch(), qPrintable(l));
            QCOMPARE(m.captured(4).size(), 2 * m.captured(3).toInt());
        }
        QVERIFY(lines.contains(QStringLiteral("EEPROM 0 4 ffffffff")) || lines.size() > 50);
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
