/*
 * Runs korvoctl as a separate process against a simulated unit that is started once for the whole
 * class. Each test then checks the exit status, the printed output and the unit's EEPROM image
 * afterwards. Every call through korvoctl() adds the same temporary home, port 1 and an access
 * code. Because of that, all test functions share one unit and one history database, and writes
 * made by earlier tests are still there for later ones. The EEPROM is read before and after a
 * command so a test can require that only the expected bytes changed.
 */
#include "AccessCodeRecords.h"
#include "MemoryEncodings.h"
#include "SimMemory.h"
#include "CtlRun.h"
#include "SimProcess.h"
#include "TestRegistry.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// korvoctl's access-code and calibration commands as a black box against the simulated unit:
// what they print, how they exit and what the unit then holds.
class ConfigureCtlTest : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    // Started in initTestCase and never restarted, so whatever one test writes to the unit is
    // still there for the next.
    SimProcess sim;

    using Run = CtlRun;

    // Adds the shared prefix so each test passes only the subcommand. Passing a different code
    // runs the command as another code holder, as newCodeOpensTheUnit does with r3ad3r.
    Run korvoctl(const QStringList &args, const QByteArray &input = {},
                 const QString &code = QStringLiteral("40617395"))
    {
        return runKorvoctl(QStringList{QStringLiteral("--home"), home.path(), QStringLiteral("--port"),
                                       QStringLiteral("1"), QStringLiteral("--code"), code}
                               + args,
                           input);
    }

private slots:
    void initTestCase()
    {
        // Every later test depends on the simulator, so its own output is shown if it fails to
        // start.
        QVERIFY2(sim.start({QStringLiteral("--home"), home.path(), QStringLiteral("--port"), QStringLiteral("1"),
                            QStringLiteral("--tick"), QStringLiteral("0")}),
                 qPrintable(sim.output()));
    }

    void codesSet_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        // An address of -1 marks a row the command must refuse, leaving the EEPROM byte for byte
        // as it was. Otherwise it is the offset where record must appear.
        QTest::addColumn<int>("address");
        QTest::addColumn<QByteArray>("record");
        const QByteArray none;
        QTest::newRow("telephone at Controller")
            << QStringList{"codes", "set", "telephone", "0", "1234", "--level", "2"} << none << 0 << "code=updated\n"
            << 889 << QByteArray("\x24\x01\x02\x03\x04\0\0\0\0\0\0", 11);
        QTest::newRow("telephone Master with star")
            << QStringList{"codes", "set", "telephone", "4", "*9"} << none << 0 << "code=updated\n"
            << 933 << QByteArray("\x42\x0A\x09\0\0\0\0\0\0\0\0", 11);
        // Passing - as the code makes korvoctl read it from standard input. The expected record
        // holds ctl42 but not the trailing newline.
        QTest::newRow("computer code from standard input")
            << QStringList{"codes", "set", "computer", "1", "-"} << QByteArray("ctl42\n") << 0 << "code=updated\n"
            << 961 << QByteArray(QByteArray("\x05", 1) + "ctl42" + QByteArray(11, '\0'));
        // Refusals exit with status 2 and print nothing. Index 4 is accepted for a telephone code
        // in the row above but rejected for a computer code here.
        QTest::newRow("letter refused") << QStringList{"codes", "set", "telephone", "0", "12a"} << none << 2 << "" << -1
                                        << QByteArray();
        QTest::newRow("level on a computer code") << QStringList{"codes", "set", "computer", "1", "x", "--level", "2"}
                                                  << none << 2 << "" << -1 << QByteArray();
        QTest::newRow("index out of range")
            << QStringList{"codes", "set", "computer", "4", "x"} << none << 2 << "" << -1 << QByteArray();
    }
    void codesSet()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(int, address);
        QFETCH(QByteArray, record);
        // Taken before the command runs so the refusal rows can prove that nothing at all was
        // written.
        const QByteArray before = SimMemory::eeprom(sim);
        const Run r = korvoctl(args, input);
        QCOMPARE(r.status, status);
        QCOMPARE(r.out, out);
        const QByteArray after = SimMemory::eeprom(sim);
        if (address < 0) {
            QCOMPARE(after, before);
            return;
        }
        QCOMPARE(after.mid(address, record.size()), record);
        // The record span, from address to address plus its size (889 to 900 for the first row),
        // is passed as the only region allowed to differ from the earlier snapshot.
        QVERIFY(SimMemory::onlyInside(before, after, {{address, address + int(record.size())}}));
    }

    // The unit takes a new computer code for requests of its level at once.
    void newCodeOpensTheUnit()
    {
        // Before the change the unit answers this code with code=251. After it is stored as
        // computer code 0, the same ping gets code=1.
        QCOMPARE(korvoctl({"ping"}, {}, QStringLiteral("r3ad3r")).out, QStringLiteral("code=251\n"));
        QCOMPARE(korvoctl({"codes", "set", "computer", "0", "r3ad3r"}).out, QStringLiteral("code=updated\n"));
        QCOMPARE(korvoctl({"ping"}, {}, QStringLiteral("r3ad3r")).out, QStringLiteral("code=1\n"));
        // A Reader may not change codes: the unit refuses and says so.
        const Run refused = korvoctl({"codes", "set", "computer", "0", "other"}, {}, QStringLiteral("r3ad3r"));
        // A refusal by the unit exits with 1, unlike korvoctl's own argument refusals, which exit
        // with 2.
        QCOMPARE(refused.status, 1);
        QCOMPARE(refused.out, QStringLiteral("code=253\n"));
        // The rejected code must not be echoed on standard error either.
        QVERIFY(!refused.err.contains(QStringLiteral("other")));
    }

    // The audit trail says which code changed and whether the unit took it, never the code.
    void theTrailNamesTheCodeButNeverHoldsIt()
    {
        // --user tech tags the audit entry so the audit query below can filter down to this one
        // change.
        QCOMPARE(korvoctl({"--user", "tech", "codes", "set", "computer", "2", "Adm1n-s3cret"}).out,
                 QStringLiteral("code=updated\n"));
        const Run trail = runKorvoctl({QStringLiteral("--home"), home.path(), QStringLiteral("audit"),
                                       QStringLiteral("--user"), QStringLiteral("tech")});
        QCOMPARE(trail.status, 0);
        // The entry is a single tab-separated line. Fields from index 7 onward are the action, the
        // subject and the outcome.
        const QStringList fields = trail.out.trimmed().split(QLatin1Char('\t'));
        QCOMPARE(fields.mid(7),
                 (QStringList{QStringLiteral("Access code change"), QStringLiteral("computer code 2"),
                              QStringLiteral("stored by the unit")}));
        // The raw database file bytes are searched, not just what the audit command prints, so the
        // code is caught in any column.
        QFile database(home.path() + QStringLiteral("/data/history.sqlite"));
        QVERIFY(database.open(QIODevice::ReadOnly));
        QVERIFY(!database.readAll().contains("Adm1n-s3cret"));
    }

    void calibrate()
    {
        QCOMPARE(sim.console(QStringLiteral("meter 2 20")), QStringLiteral("ok"));
        const QByteArray before = SimMemory::eeprom(sim);
        // The old scaler is a float at offset 117 + 4. It is read first so the expected result can
        // be derived from it.
        const float scaler = MemoryEncodings::floatValue(before, 117 + 4);
        const Run bySample = korvoctl({"calibrate", "2", "--sample", "40", "--mode", "linear"});
        QCOMPARE(bySample.status, 0);
        // A sample of 40 against the console value of 20 gives a factor of 2, so an old scaler of
        // 1.5 is expected back as 3.
        QCOMPARE(bySample.out, QStringLiteral("scaler=%1\n").arg(2.0 * scaler));
        QByteArray after = SimMemory::eeprom(sim);
        // Only the four scaler bytes and the single byte at 341 + 1 may change, and that byte must
        // hold 1 afterwards.
        QVERIFY(SimMemory::onlyInside(before, after, {{117 + 4, 117 + 8}, {341 + 1, 341 + 2}}));
        QCOMPARE(int(quint8(after.at(341 + 1))), 1);

        // --scaler stores the given value directly, without taking a sample.
        const Run byScaler = korvoctl({"calibrate", "2", "--scaler", "0.75"});
        QCOMPARE(byScaler.status, 0);
        QCOMPARE(byScaler.out, QStringLiteral("scaler=0.75\n"));
        after = SimMemory::eeprom(sim);
        QCOMPARE(MemoryEncodings::floatValue(after, 117 + 4), 0.75f);
        QCOMPARE(int(quint8(after.at(341 + 1))), 1);

        // Each of these is refused with status 2: a malformed sample, meter 33, and --sample given
        // together with --scaler.
        QCOMPARE(korvoctl({"calibrate", "2", "--sample", "1.2.3"}).status, 2);
        QCOMPARE(korvoctl({"calibrate", "33", "--sample", "1"}).status, 2);
        QCOMPARE(korvoctl({"calibrate", "2", "--sample", "1", "--scaler", "2"}).status, 2);

        const Run trail = runKorvoctl({QStringLiteral("--home"), home.path(), QStringLiteral("audit"),
                                       QStringLiteral("--action"), QStringLiteral("Calibration"),
                                       QStringLiteral("--csv")});
        // CSV lines end in CRLF, and the detail field is quoted because it contains a comma.
        QVERIFY2(trail.out.contains(QStringLiteral(",Calibration,\"configure meter 2, sample 40\",1 OK\r\n")),
                 qPrintable(trail.out));
    }
};

KORVO_TEST(ConfigureCtlTest)
#include "tst_configurectl.moc"
