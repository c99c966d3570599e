#include "CtlRun.h"
#include "SimProcess.h"
#include "SiteExport.h"
#include "TempHome.h"
#include "TestRegistry.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

// korvoctl's event commands as a black box against the simulated unit's event area.
class CtlEventsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    SimProcess sim;

    CtlRun korvoctl(const QStringList &args)
    {
        return runKorvoctl(QStringList{"--home", home.path(), "--port", "1", "--code", "40617395"} + args);
    }

    QByteArray eventArea()
    {
        return QByteArray::fromHex(sim.dump().value(QStringLiteral("eventArea")).toString().toLatin1());
    }

    int writesLogged() { return int(sim.dump().value(QStringLiteral("writes")).toArray().size()); }

    void poke(int address, const QByteArray &bytes)
    {
        QCOMPARE(korvoctl({"seeprom-write", QString::number(address), QString::fromLatin1(bytes.toHex())}).status, 0);
    }

    // Seconds since 2000 as the unit stores them, low byte first.
    static QByteArray stamp(const QDateTime &when)
    {
        const quint32 s = quint32(QDateTime(QDate(2000, 1, 1), QTime(0, 0)).secsTo(when));
        return QByteArray().append(char(s)).append(char(s >> 8)).append(char(s >> 16)).append(char(s >> 24));
    }

    QStringList showLines()
    {
        const CtlRun r = korvoctl({"events", "show"});
        if (r.status != 0)
            return {r.out + r.err};
        return r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sim.start({"--home", home.path(), "--port", "1", "--tick", "0", "--quiet"}), qPrintable(sim.output()));
    }

    // A new unit's empty schedule, then the worked bytes of a schedule put into the event area
    // by hand, as `events show` prints them.
    void show()
    {
        QStringList lines = showLines();
        QCOMPARE(lines.size(), 128);
        QCOMPARE(lines.first(), QStringLiteral("event=1 enabled=no type=One-Shot duration=0 Mins period=0 Mins "
                                               "start=XXXX-01-01 00:00:00 actions="));
        QCOMPARE(lines.last().left(10), QStringLiteral("event=128 "));

        // Event 3: enabled (bit 2 of the first enable byte), every 5 months, from 6 May 10:30 of
        // every year, logging the meters and pausing 2 s. Event 40: three hours within every
        // day from 24 December 2031 06:05:09, closing raise relay 3 for 1.5 s.
        poke(4890, QByteArray::fromHex("04"));
        poke(2458 + 2, QByteArray(1, char(197)));
        poke(2586 + 4 * 2, stamp(QDateTime(QDate(2000, 5, 6), QTime(10, 30))));
        poke(3098 + 14 * 2, QByteArray::fromHex("03000208"));
        poke(2330 + 39, QByteArray(1, char(0x43)));
        poke(2458 + 39, QByteArray(1, char(0x81)));
        poke(2586 + 128 + 4 * 7, stamp(QDateTime(QDate(2031, 12, 24), QTime(6, 5, 9))));
        poke(3098 + 224 * 2 + 14 * 7, QByteArray::fromHex("a106"));

        lines = showLines();
        QCOMPARE(lines.size(), 128);
        QCOMPARE(lines[2], QStringLiteral("event=3 enabled=yes type=Repeating duration=0 Mins period=5 Months "
                                          "start=XXXX-05-06 10:30:00 actions=Log Meters, Pause for 2 sec(s)"));
        QCOMPARE(lines[39], QStringLiteral("event=40 enabled=no type=Specific duration=3 Hours period=1 Days "
                                           "start=2031-12-24 06:05:09 actions=Close Raise Relay on Ch 3 for 1.5 sec(s)"));
    }

    // Download into a file, edit the file's events elsewhere, upload: the whole area, or with
    // --changes only the items that differ; the unit then holds the file's schedule.
    void downloadUpload()
    {
        const QString file = home.filePath(QStringLiteral("events.txt"));
        CtlRun r = korvoctl({"events", "download", file});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("items=15\n"));

        TempHome edit;
        SiteExport exporter(*edit.program);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(exporter.importText(false, f.readAll(), 0, true));
        f.close();
        UnitEvent &fifth = edit.program->siteData(0).seeprom.Events[4];
        QCOMPARE(fifth.Period, QStringLiteral("0 Mins"));
        fifth.Period = QStringLiteral("2 Days");
        QVERIFY(exporter.ExportSite(false, file, 0, true));

        sim.console(QStringLiteral("writes clear"));
        r = korvoctl({"events", "upload", file, "--changes"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("written=1 items\n"));
        QCOMPARE(writesLogged(), 1);
        QCOMPARE(quint8(eventArea().at(128 + 4)), quint8(0x82));
        QVERIFY(showLines().at(4).contains(QStringLiteral("type=Repeating duration=0 Mins period=2 Days")));

        sim.console(QStringLiteral("writes clear"));
        r = korvoctl({"events", "upload", file});
        QCOMPARE(r.out, QStringLiteral("written=15 items\n"));
        QCOMPARE(writesLogged(), 15);

        r = runKorvoctl({"--home", home.path(), "audit", "--action", "Event upload"});
        const QStringList uploads = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(uploads.size(), 2);
        QVERIFY2(uploads[0].endsWith(QStringLiteral("\tEvent upload\tchanges only; 1 items written\tcompleted")),
                 qPrintable(uploads[0]));
        QVERIFY2(uploads[1].endsWith(QStringLiteral("\tEvent upload\tentire grid; 15 items written\tcompleted")),
                 qPrintable(uploads[1]));
    }

    // The events-only export and import are the same reads and writes: the file holds what the
    // unit's event area holds, not the site's stored events.
    void exportAndImportEventsOnly()
    {
        const QString viaEvents = home.filePath(QStringLiteral("via-events.txt"));
        const QString viaExport = home.filePath(QStringLiteral("via-export.txt"));
        QCOMPARE(korvoctl({"events", "download", viaEvents}).out, QStringLiteral("items=15\n"));
        CtlRun r = korvoctl({"export", viaExport, "--events-only"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("items=15\n"));
        QFile a(viaEvents), b(viaExport);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
        sim.console(QStringLiteral("writes clear"));
        r = korvoctl({"import", viaExport, "--events-only"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("written=0 items\n"));
        QCOMPARE(writesLogged(), 0);
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::newRow("no verb") << QStringList{"events"} << 2 << "";
        QTest::newRow("no file") << QStringList{"events", "download"} << 2 << "";
        QTest::newRow("show with a file") << QStringList{"events", "show", "x"} << 2 << "";
        QTest::newRow("unknown option") << QStringList{"events", "upload", "x", "--all"} << 2 << "";
        QTest::newRow("missing file") << QStringList{"events", "upload", "/nonexistent/e.txt"} << 1 << "written=0 items\n";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        sim.console(QStringLiteral("writes clear"));
        const CtlRun r = korvoctl(args);
        QCOMPARE(r.status, status);
        QCOMPARE(r.out, out);
        QCOMPARE(writesLogged(), 0);
    }

    // A read the unit fails: nothing is shown or written as if the unit had said it.
    void failedRead()
    {
        const QString file = home.filePath(QStringLiteral("partial.txt"));
        QCOMPARE(sim.console(QStringLiteral("fault read see 3322 x 20")), QStringLiteral("ok"));
        CtlRun r = korvoctl({"events", "download", file});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QStringLiteral("items=14 failed=1\n"));
        QVERIFY(!QFile::exists(file));
        r = korvoctl({"events", "show"});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QStringLiteral("items=14 failed=1\n"));
        sim.console(QStringLiteral("fault clear"));
    }
};

KORVO_TEST(CtlEventsTest)
#include "tst_ctlevents.moc"
