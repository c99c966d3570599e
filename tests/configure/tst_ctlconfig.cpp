/*
 * Exercises korvoctl's config download, diff and upload against a simulated unit that logs each
 * write it receives. A downloaded file is edited through the program's own site import and export
 * in a scratch home, then diffed and uploaded. The simulator's write log, cleared through its
 * console first, shows how many writes each command sent. Refused commands must send none, and a
 * download that fails partway must leave no file behind.
 */
#include "CtlRun.h"
#include "SimProcess.h"
#include "SiteExport.h"
#include "TempHome.h"
#include "TestRegistry.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// korvoctl's config commands as a black box against the simulated unit.
class CtlConfigTest : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    SimProcess sim;

    using Run = CtlRun;

    Run korvoctl(const QStringList &args)
    {
        return runKorvoctl(QStringList{"--home", home.path(), "--port", "1", "--code", "40617395"} + args);
    }

    QByteArray readAll(const QString &path)
    {
        QFile f(path);
        // Returns empty bytes when the file cannot be opened.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    int writesLogged()
    {
        // Counts the entries in the writes array of the simulator's state dump. The count is 0
        // right after the console command writes clear.
        return int(sim.dump().value(QStringLiteral("writes")).toArray().size());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sim.start({"--home", home.path(), "--port", "1", "--tick", "0", "--quiet"}), qPrintable(sim.output()));
    }

    // Download, edit one label and one limit, diff shows exactly those, upload writes them (and
    // the operation mode), and then the unit agrees with the file.
    void downloadDiffUpload()
    {
        const QString file = home.filePath(QStringLiteral("unit.txt"));
        Run r = korvoctl({"config", "download", file});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("items=76\n"));
        // A file just downloaded matches the unit, so diff prints nothing.
        QCOMPARE(korvoctl({"config", "diff", file}).out, QString());

        // The file is edited through the program's importer and exporter rather than as text, so
        // it stays in the format korvoctl reads back.
        TempHome edit;
        SiteExport exporter(*edit.program);
        QVERIFY(exporter.importText(false, readAll(file), 0, false));
        QCOMPARE(edit.program->siteData(0).seeprom.MeterLabels[1], QStringLiteral("Meter 2"));
        edit.program->siteData(0).seeprom.MeterLabels[1] = QStringLiteral("Tank Level");
        edit.program->siteData(0).eeprom.HighAlarmC[4] = 95.5f;
        QVERIFY(exporter.ExportSite(false, file, 0, false));

        r = korvoctl({"config", "diff", file});
        QCOMPARE(r.status, 0);
        // Diff numbers channels from 1, so array index 4 shows as channel 5 and index 1 as channel
        // 2.
        QCOMPARE(r.out, QStringLiteral("item=HighAlarmC channel=5 unit=90 file=95.5\n"
                                       "item=MeterLabels channel=2 unit=Meter 2 file=Tank Level\n"));

        sim.console(QStringLiteral("writes clear"));
        r = korvoctl({"config", "upload", file});
        QCOMPARE(r.status, 0);
        // Two edited items lead to three writes, because upload also writes the operation mode.
        QCOMPARE(r.out, QStringLiteral("written=3 items\n"));
        QCOMPARE(writesLogged(), 3);
        QCOMPARE(korvoctl({"config", "diff", file}).out, QString());

        sim.console(QStringLiteral("writes clear"));
        // --mode labels writes 14 items even though nothing differs any more.
        r = korvoctl({"config", "upload", file, "--mode", "labels"});
        QCOMPARE(r.out, QStringLiteral("written=14 items\n"));
        QCOMPARE(writesLogged(), 14);
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("no verb") << QStringList{"config"} << 2;
        QTest::newRow("no file") << QStringList{"config", "download"} << 2;
        QTest::newRow("unknown verb") << QStringList{"config", "copy", "x"} << 2;
        QTest::newRow("unknown mode") << QStringList{"config", "upload", "x", "--mode", "some"} << 2;
        QTest::newRow("mode on diff") << QStringList{"config", "diff", "x", "--mode", "all"} << 2;
        // A missing file exits with 1, unlike the usage errors above, which exit with 2.
        QTest::newRow("missing file") << QStringList{"config", "upload", "/nonexistent/unit.txt"} << 1;
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        // Clearing the log first means a zero count proves this command sent nothing.
        sim.console(QStringLiteral("writes clear"));
        QCOMPARE(korvoctl(args).status, status);
        QCOMPARE(writesLogged(), 0);
    }

    // A download the unit does not complete writes no file that could later be uploaded.
    void incompleteDownloadWritesNoFile()
    {
        const QString file = home.filePath(QStringLiteral("partial.txt"));
        // Injects a read fault at 629, so one of the 76 items cannot be read and the download
        // reports 75.
        QCOMPARE(sim.console(QStringLiteral("fault read ee 629 x")), QStringLiteral("ok"));
        const Run r = korvoctl({"config", "download", file});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QStringLiteral("items=75 failed=1\n"));
        QVERIFY(!QFile::exists(file));
    }
};

KORVO_TEST(CtlConfigTest)
#include "tst_ctlconfig.moc"
