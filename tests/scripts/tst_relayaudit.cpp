/*
 * Follows relay operations end to end into the audit trail. AuditedSite connects a site to the
 * simulated unit, shows it on a SitePanel, runs scripts through ScriptWindows and writes records
 * into an AuditStore in the home's history.sqlite. Tests press relays from the panel, from a
 * script and through separate korvoctl processes, then read the records back from the store and
 * from korvoctl's audit command. The last test edits a row with plain SQL and expects audit verify
 * to name that record and the reason.
 */
#include "AuditStore.h"
#include "CtlRun.h"
#include "Program.h"
#include "RelayOperation.h"
#include "Relays.h"
#include "ScriptList.h"
#include "ScriptRunner.h"
#include "ScriptWindows.h"
#include "SitePanel.h"
#include "SiteWithSim.h"
#include "TestRegistry.h"
#include "TestSites.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTreeWidget>

namespace {

// A site connected to a simulated unit, shown on a panel and run by the program's scripts, with
// the audit trail in the home's history database.
struct AuditedSite
{
    // Site1 is the name that scripts address the site by and the site field written into each
    // record.
    AuditedSite()
    {
        s.program().siteData(0).seeprom.SiteLabel = QStringLiteral("Site1");
        s.program().currentUser = QStringLiteral("operator");
        s.program().setAuditTrail(&store);
    }
    // ScriptWindows was built on *sites, so it goes first. The trail is detached here because the
    // member store is destroyed only after this body runs; otherwise the program would be left
    // pointing at a destroyed store.
    ~AuditedSite()
    {
        scripts.reset();
        sites.reset();
        s.program().setAuditTrail(nullptr);
    }

    // Returns false if Connect fails or if the panel's relay 1 raise never becomes enabled, which
    // the tests take as the panel being ready for presses.
    bool connect()
    {
        sites = std::make_unique<TestSites>(s.program());
        panel = &sites->add(*s.site);
        scripts = std::make_unique<ScriptWindows>(
            s.program(), *sites, nullptr, status, [](const QString &) { return QIcon(); }, [] { return 0; }, nullptr);
        return s.site->Connect() && s.waitFor([&] { return panel->RelayObj(1).RelayRaiseEnable(); });
    }

    // A failing QVERIFY returns only from this helper, so the calling test goes on. The script is
    // added to the runner's list, then CheckScriptStart and tick are called in that order to start
    // it inside the test.
    void runScript(const QString &text)
    {
        const QString path = s.home.path() + QStringLiteral("/relay.vbs");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        f.close();
        scripts->runner().list().add({path, true, 5, 5});
        scripts->runner().CheckScriptStart();
        scripts->runner().tick();
    }

    // The records once `count` are there and a little longer, so that a second record of the
    // same action would show too.
    std::vector<AuditStore::Record> recordsOnce(size_t count)
    {
        // The wait's result is ignored, since the callers' size checks catch too few records.
        s.waitFor([&] { return store.records().size() >= count; });
        QTest::qWait(400);
        return store.records();
    }

    SiteWithSim s;
    // korvoctl, run with the same --home, writes to and reads from this file too, as the last test
    // shows.
    AuditStore store{s.program().dataDirectory() + QStringLiteral("history.sqlite"), s.program().clock(), {}};
    std::unique_ptr<TestSites> sites;
    SitePanel *panel = nullptr;
    QTreeWidget status;
    std::unique_ptr<ScriptWindows> scripts;
};

// Builds the same path as the store's, for the SQL edit that bypasses AuditStore.
QString historyPath(const AuditedSite &a)
{
    return a.s.home.program->dataDirectory() + QStringLiteral("history.sqlite");
}

} // namespace

// Every relay operation leaves exactly one audit record with who did it, where, what and what
// the unit answered; a refused one records the refusal.
class RelayAuditTest : public QObject
{
    Q_OBJECT

private slots:
    void aPanelPulseIsOneRecordWithTheUnitsAnswer()
    {
        AuditedSite a;
        QVERIFY2(a.s.started, qPrintable(a.s.sim.output()));
        QVERIFY(a.connect());
        // Panel relays are zero-based and records one-based, so RelayObj(2) is recorded as channel
        // 3.
        a.panel->RelayObj(2).RelayRaise(300);
        const auto records = a.recordsOnce(1);
        QCOMPARE(records.size(), size_t(1));
        const AuditEntry &e = records[0].entry;
        QCOMPARE(e.user, QStringLiteral("operator"));
        QCOMPARE(e.level, 3);
        QCOMPARE(e.site, QStringLiteral("Site1"));
        QCOMPARE(e.link, QStringLiteral("serial COM1"));
        QCOMPARE(e.action, QStringLiteral("Relay pulse"));
        QVERIFY2(e.parameters.startsWith(QStringLiteral("channel 3 raise, held ")), qPrintable(e.parameters));
        QCOMPARE(e.result, QStringLiteral("1 OK"));
        QVERIFY(records[0].utc.isValid());
        QVERIFY(!records[0].localTime.isEmpty());
    }

    void aPanelPressWithoutTheProtectionKeyIsOneRefusal()
    {
        AuditedSite a;
        QVERIFY2(a.s.started, qPrintable(a.s.sim.output()));
        QVERIFY(a.connect());
        // Protection 1 asks for Shift, and the panel press carries no key, so the record is a
        // refusal and the unit's lower relay stays off.
        a.s.record().RelayProtect = 1;
        a.panel->RelayObj(0).RelayLower(100);
        const auto records = a.recordsOnce(1);
        QCOMPARE(records.size(), size_t(1));
        QCOMPARE(records[0].entry.action, QStringLiteral("Relay press"));
        QCOMPARE(records[0].entry.parameters, QStringLiteral("channel 1 lower"));
        QCOMPARE(records[0].entry.result, QStringLiteral("refused: relay protection (Shift not held)"));
        QVERIFY(!a.s.sim.channel(0).value(QStringLiteral("lower")).toBool());
    }

    void aScriptPulseIsOneRecordAndARestrictedOneIsRefused()
    {
        AuditedSite a;
        QVERIFY2(a.s.started, qPrintable(a.s.sim.output()));
        QVERIFY(a.connect());
        // Channel 3's lower relay is barred for this user.
        a.panel->relayOperation().SetSWRelayRestriction(QStringLiteral("1111101111111111"));
        // The restriction's third pair "10" bars the lower relay of zero-based channel 2, which
        // the script calls channel 3.
        a.runScript(QStringLiteral("Site1.Relay_OperateRaise 2, 300\r\nRelay_OperateLower 3, 100\r\n"));
        // A record is written once the unit has answered: the refusal, known at once, may come first.
        auto records = a.recordsOnce(2);
        QCOMPARE(records.size(), size_t(2));
        // Sorting by parameters puts "channel 2…" before "channel 3…" whatever order the records
        // arrived in.
        std::sort(records.begin(), records.end(),
                  [](const auto &x, const auto &y) { return x.entry.parameters < y.entry.parameters; });
        QCOMPARE(records[0].entry.action, QStringLiteral("Relay pulse"));
        QCOMPARE(records[0].entry.user, QStringLiteral("operator"));
        QCOMPARE(records[0].entry.site, QStringLiteral("Site1"));
        QVERIFY2(records[0].entry.parameters.startsWith(QStringLiteral("channel 2 raise, held 0.")),
                 qPrintable(records[0].entry.parameters));
        QCOMPARE(records[0].entry.result, QStringLiteral("1 OK"));
        QCOMPARE(records[1].entry.action, QStringLiteral("Relay pulse"));
        QCOMPARE(records[1].entry.parameters, QStringLiteral("channel 3 lower"));
        QCOMPARE(records[1].entry.result, QStringLiteral("refused: relay restricted"));
    }

    // korvoctl writes into the same trail as the user it is told, and `audit verify` finds a
    // record edited in the database afterwards.
    void korvoctlPulsesAreRecordedAndAnEditedRecordBreaksTheChain()
    {
        AuditedSite a;
        QVERIFY2(a.s.started, qPrintable(a.s.sim.output()));
        const QStringList unit{QStringLiteral("--home"), a.s.home.path(),          QStringLiteral("--port"),
                               QStringLiteral("1"),      QStringLiteral("--code"), QStringLiteral("40617395")};
        // A separate korvoctl process pulses channel 3's lower relay, and the record goes into the
        // same store under the user given by --user.
        CtlRun run = runKorvoctl(unit
                                 + QStringList{QStringLiteral("--user"), QStringLiteral("alice"),
                                               QStringLiteral("relay"), QStringLiteral("3"), QStringLiteral("lower"),
                                               QStringLiteral("pulse"), QStringLiteral("50")});
        QCOMPARE(run.out, QStringLiteral("code=1\n"));
        // A Reader may operate no relay: the refusal is the record.
        run = runKorvoctl(unit
                          + QStringList{QStringLiteral("--access"), QStringLiteral("0"), QStringLiteral("--user"),
                                        QStringLiteral("bob"), QStringLiteral("relay"), QStringLiteral("1"),
                                        QStringLiteral("raise"), QStringLiteral("pulse"), QStringLiteral("50")});
        // The refused run exits with status 1 but still leaves its record.
        QCOMPARE(run.status, 1);

        const auto records = a.store.records();
        QCOMPARE(records.size(), size_t(2));
        QCOMPARE(records[0].entry.user, QStringLiteral("alice"));
        QCOMPARE(records[0].entry.link, QStringLiteral("serial COM1"));
        QCOMPARE(records[0].entry.action, QStringLiteral("Relay pulse"));
        QVERIFY2(records[0].entry.parameters.startsWith(QStringLiteral("channel 3 lower, held ")),
                 qPrintable(records[0].entry.parameters));
        QCOMPARE(records[0].entry.result, QStringLiteral("1 OK"));
        QCOMPARE(records[1].entry.user, QStringLiteral("bob"));
        QCOMPARE(records[1].entry.level, 0);
        QCOMPARE(records[1].entry.action, QStringLiteral("Relay pulse"));
        QCOMPARE(records[1].entry.result, QStringLiteral("refused: access level"));

        const QStringList home{QStringLiteral("--home"), a.s.home.path()};
        // Filtering by user prints one tab-separated line per record, id first, with the level's
        // name after the user.
        run = runKorvoctl(home
                          + QStringList{QStringLiteral("audit"), QStringLiteral("--user"), QStringLiteral("alice")});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out.count(QLatin1Char('\n')), 1);
        QVERIFY2(run.out.startsWith(QStringLiteral("1\t"))
                     && run.out.contains(QStringLiteral("\talice\tSuper Administrator\t")),
                 qPrintable(run.out));
        run = runKorvoctl(home + QStringList{QStringLiteral("audit"), QStringLiteral("verify")});
        QCOMPARE(run.out, QStringLiteral("intact records=2\n"));
        QCOMPARE(run.status, 0);

        {
            // A separately named connection is used, scoped so the database and query objects are
            // gone before removeDatabase. It rewrites bob's refused pulse to read "1 OK".
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
            db.setDatabaseName(historyPath(a));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("UPDATE audit SET result = '1 OK' WHERE id = 2")));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tamper"));
        run = runKorvoctl(home + QStringList{QStringLiteral("audit"), QStringLiteral("verify")});
        // The first broken record, and its line as it stands now.
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // verify prints the first record whose digest no longer matches, then that record as it
        // now reads, and exits with status 1.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("broken=2 reason=its fields do not match its digest"));
        QVERIFY2(lines[1].startsWith(QStringLiteral("2\t"))
                     && lines[1].endsWith(
                         QStringLiteral("\tbob\tReader\tSite_1\tserial COM1\tRelay pulse\tchannel 1 raise\t1 OK")),
                 qPrintable(lines[1]));
        QCOMPARE(run.status, 1);
    }
};

KORVO_TEST(RelayAuditTest)
#include "tst_relayaudit.moc"
