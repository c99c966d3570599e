/*
 * Runs korvoctl as a separate process against one simulator started in initTestCase, in a
 * temporary home shared by all tests, and checks its standard output, standard error and exit
 * status. In these tests, status 0 is success, 1 is a refusal or failure met at run time, and 2 is
 * a usage error reported in two lines on standard error. QTest runs the slots in declaration
 * order, and the simulator keeps its memories, alarms and history between them, so some tests
 * first reset what they rely on. The site-file, export and users tests also build an in-process
 * program in a TempHome. They compare the tool's files and text with what SiteFile, SiteExport and
 * UsersFile produce or load.
 */
#include "CtlRun.h"
#include "SimProcess.h"
#include "SiteExport.h"
#include "SiteFile.h"
#include "TempHome.h"
#include "TestRegistry.h"
#include "UsersFile.h"

#include <QBuffer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A missing or unreadable file reads as empty, so comparing it with expected text fails rather
// than erroring.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Returns true only when every byte was written. An empty array writes 0 of 0 bytes and counts
    // as written, which the empty-file refusal case relies on.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// korvoctl as a black box against the simulated unit: its output lines and exit status.
class TestKorvoCtl : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    // One simulator process serves every test of the class, so what one test writes to it, later
    // tests see.
    SimProcess sim;

    using Run = CtlRun;

    // runKorvoctl can also take text for standard input, as accessCodeOutOfTheProcessList uses;
    // this wrapper passes only the arguments.
    Run korvoctl(const QStringList &args) { return runKorvoctl(args); }

    // The simulator's state, memories in hex.
    QJsonObject simMemory() { return sim.dump(); }

    QStringList base() const
    {
        // The home, port and access code that every unit command here needs. Port 1 is the one the
        // simulator is started on, and a wrong code is refused by the unit with 251.
        return {QStringLiteral("--home"), home.path(), QStringLiteral("--port"), QStringLiteral("1"),
                QStringLiteral("--code"), QStringLiteral("40617395")};
    }

private slots:
    void initTestCase()
    {
        // The simulator gets the same home and port as base(); if it fails to start, its output
        // becomes the failure message.
        QVERIFY2(sim.start({QStringLiteral("--home"), home.path(), QStringLiteral("--port"), QStringLiteral("1")}),
                 qPrintable(sim.output()));
    }

    void commands_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        // Rows run in order against the same simulator, so each read-back row sees the write just
        // before it.
        QTest::newRow("ping") << QStringList{"ping"} << 0 << "code=1\n";
        QTest::newRow("version") << QStringList{"version"} << 0 << "fw=2.05 hwid=0\n";
        QTest::newRow("eeprom write") << QStringList{"eeprom-write", "0x310", "0a0b0c"} << 0 << "code=1\n";
        // 0x310 is 3 * 256 + 16 = 784, so the decimal read address reaches the bytes written at
        // the hex one.
        QTest::newRow("eeprom read back") << QStringList{"eeprom-read", "784", "3"} << 0 << "0a0b0c\n";
        QTest::newRow("seeprom write") << QStringList{"seeprom-write", "3000", "c0ffee"} << 0 << "code=1\n";
        QTest::newRow("seeprom read back") << QStringList{"seeprom-read", "3000", "3"} << 0 << "c0ffee\n";
        // send prints the answer's code and its body in hex.
        QTest::newRow("send ping") << QStringList{"send", "74"} << 0 << "code=1 body=6b\n";
        // An unknown command is still answered, with code 254. A code other than 1, as here, gives
        // exit status 1.
        QTest::newRow("send unknown") << QStringList{"send", "0x01", "00"} << 1 << "code=254 body=63\n";
    }

    void commands()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        const Run r = korvoctl(base() + args);
        // Output is compared before status, so a failing row shows what was printed.
        QCOMPARE(r.out, out);
        QCOMPARE(r.status, status);
    }

    // The access code can stay out of the process list: from standard input or the environment.
    void accessCodeOutOfTheProcessList()
    {
        const QStringList unit{"--home", home.path(), "--port", "1"};
        // With --code -, the code is read from standard input up to the line end. A wrong code
        // with a CR LF ending is refused by the unit with 251, not rejected as a bad argument.
        QCOMPARE(runKorvoctl(unit + QStringList{"--code", "-", "ping"}, "40617395\n").out, QStringLiteral("code=1\n"));
        QCOMPARE(runKorvoctl(unit + QStringList{"--code", "-", "ping"}, "1111\r\n").out, QStringLiteral("code=251\n"));
        // With no --code option, the code comes from KORVO_CODE.
        qputenv("KORVO_CODE", "40617395");
        const Run fromEnvironment = runKorvoctl(unit + QStringList{"ping"});
        // An explicit --code wins over the environment, so the wrong code given as the argument is
        // the one refused.
        const Run argumentFirst = runKorvoctl(unit + QStringList{"--code", "1111", "ping"});
        // The variable is unset before any comparison, because a failing QCOMPARE returns from the
        // test and would leave it set for later tests.
        qunsetenv("KORVO_CODE");
        QCOMPARE(fromEnvironment.out, QStringLiteral("code=1\n"));
        QCOMPARE(argumentFirst.out, QStringLiteral("code=251\n"));
    }

    void refusalsAndBadArguments()
    {
        Run r = korvoctl({"--home", home.path(), "--port", "1", "--code", "1111", "ping"});
        // A wrong code is the unit's refusal, 251, with exit status 1, not a usage error.
        QCOMPARE(r.out, QStringLiteral("code=251\n"));
        QCOMPARE(r.status, 1);

        // Each list is wrong in one way: an unknown command, no port or code, both a port and a
        // device, a zero count, data that is not hex, and port 0.
        for (const QStringList &bad : {QStringList{"--port", "1", "frobnicate"}, QStringList{"ping"},
                                       QStringList{"--port", "1", "--device", "/dev/null", "ping"},
                                       QStringList{"--port", "1", "eeprom-read", "0", "0"},
                                       QStringList{"--port", "1", "eeprom-write", "0", "abc"},
                                       QStringList{"--port", "0", "ping"}}) {
            r = korvoctl(QStringList{"--home", home.path()} + bad);
            QVERIFY2(r.status == 2, qPrintable(bad.join(' ') + " -> " + r.out + r.err));
            // A usage error is exactly two lines on standard error: the reason, then the help
            // hint.
            QVERIFY2(r.err.endsWith(QLatin1String("\nTry 'korvoctl --help'.\n")) && r.err.count('\n') == 2,
                     qPrintable(r.err));
        }
    }

    // GNU conventions: help and version on standard output, options on either side of the command, and every
    // argument checked before anything is opened: port 9 has no unit, so reaching it would fail with 1.
    void commandLineConventions()
    {
        // Help goes to standard output with status 0, and -h and help print the same text.
        Run r = korvoctl({"--help"});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.startsWith(QLatin1String("Usage: korvoctl [OPTION...] COMMAND [ARGS]\n")));
        QVERIFY(r.out.contains(QLatin1String("  relay CH raise|lower pulse MS\n")));
        QCOMPARE(korvoctl({"-h"}).out, r.out);
        QCOMPARE(korvoctl({"help"}).out, r.out);

        // Per-command help gives only that command's usage lines and a line describing it, and
        // help relay prints the same.
        r = korvoctl({"relay", "--help"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("Usage: korvoctl [OPTION...] relay CH raise|lower press|release\n"
                                       "   or: korvoctl [OPTION...] relay CH raise|lower pulse MS\n"
                                       "Operates a momentary relay.\n"));
        QCOMPARE(korvoctl({"help", "relay"}).out, r.out);

        r = korvoctl({"--version"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("korvoctl 1.0.0\n"));

        // The home and code are valid, so the only fault in each case below is its own argument.
        const QStringList noUnit{"--home", home.path(), "--port", "9", "--code", "40617395"};
        struct Case
        {
            QStringList args;
            QString error;
        };
        const QList<Case> cases = {
            {{"relay", "99", "up", "press"}, "relay: CH must be a number from 1 to 32, not '99'"},
            {{"relay", "3", "up", "press"}, "relay: expected one of raise, lower, not 'up'"},
            {{"relay", "3", "raise", "pulse"}, "relay: MS is missing"},
            {{"poll", "4"}, "poll: GROUP must be a number from 0 to 3, not '4'"},
            {{"config", "upload", "f.ste", "--mode", "most"},
             "config: --mode: expected one of changes, config, labels, all, all32, factory, not 'most'"},
            {{"watch", "--count"}, "--count needs a value"},
            {{"ping", "--frobnicate"}, "ping: unknown option '--frobnicate'"},
            {{"frobnicate"}, "unknown command 'frobnicate'"},
            {{"x10", "Q", "1", "on"}, "x10: HOUSE must be one of A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, not 'Q'"},
            {{"calibrate", "2", "--sample", "1", "--scaler", "2"}, "calibrate: --scaler does not go with these arguments"},
        };
        for (const Case &c : cases) {
            r = korvoctl(noUnit + c.args);
            QVERIFY2(r.status == 2, qPrintable(c.args.join(' ') + " -> " + r.err));
            // The whole of standard error is compared: the tool's name, the reason and the hint
            // line.
            QCOMPARE(r.err, QStringLiteral("korvoctl: %1\nTry 'korvoctl --help'.\n").arg(c.error));
            QVERIFY(r.out.isEmpty());
        }

        // The global options after the command, with --name=value; the unit's refusal said in words.
        r = korvoctl({"ping", "--home", home.path(), "--port=1", "--code", "1111"});
        QCOMPARE(r.out, QStringLiteral("code=251\n"));
        // The refusal code still goes to standard output, while standard error gives its meaning
        // in words.
        QVERIFY2(r.err.contains(QLatin1String("korvoctl: the unit refused the request: 251 invalid password")),
                 qPrintable(r.err));
    }

    void siteCommands()
    {
        // The console sets channel 2's reading and status, so the poll of group 0 below has known
        // values to match.
        QCOMPARE(sim.console("meter 2 12.5"), QStringLiteral("ok"));
        QCOMPARE(sim.console("status 2 on"), QStringLiteral("ok"));
        struct Case
        {
            QStringList args;
            int status;
            QString pattern;
        };
        const QString log = home.filePath(QStringLiteral("hw.txt"));
        // Rows run in order against one simulator, so the latch one row closes is what a later
        // poll row sees. Patterns anchored with ^ and $ must match the whole output, while the
        // poll patterns only need to find one line among many.
        const QList<Case> cases = {
            {{"identify"}, 0, "^fw=2\\.05 hwid=0 pcb=1 expansions=0\n$"},
            {{"poll", "0"}, 0, "ch=2 value=12\\.50 status=on raise=open lower=open\n"},
            {{"poll", "2"}, 1, "^$"},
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
        // hwlog creates the log file named in its argument.
        QVERIFY(QFile::exists(log));
        // Group 2 passes the argument check, but the unit has no such group, so the run fails with
        // status 1 and says why on standard error.
        QVERIFY(korvoctl(base() + QStringList{"poll", "2"}).err.endsWith(QLatin1String("korvoctl: no such group on this unit\n")));
    }

    // `watch` keeps its polls in the home's readings history, which `history` reads without a unit.
    void historyOfAWatch()
    {
        // The history database and its -wal and -shm side files are deleted so the readings come
        // only from this test's watch; earlier watch commands also write there.
        for (const char *file : {"history.sqlite", "history.sqlite-wal", "history.sqlite-shm"})
            QFile::remove(home.filePath(QStringLiteral("data/") + QLatin1String(file)));
        const QStringList history{QStringLiteral("--home"), home.path(), QStringLiteral("history")};
        // With no history there are no sites to list, which exits with 1.
        QCOMPARE(korvoctl(history + QStringList{"--sites"}).status, 1);

        const Run watch = korvoctl(base() + QStringList{"watch", "--count", "3"});
        QCOMPARE(watch.status, 0);
        // The first reading of each line.
        QStringList shown;
        // Captures each line's first value, up to its comma, in the order the polls happened.
        auto values = QRegularExpression(QStringLiteral("values=([^,]+),")).globalMatch(watch.out);
        while (values.hasNext())
            shown << values.next().captured(1);
        QCOMPARE(shown.size(), 3);

        QCOMPARE(korvoctl(history + QStringList{"--sites"}).out, QStringLiteral("Site_1\n"));
        const Run csv = korvoctl(history + QStringList{"Site_1", "0", "--csv"});
        QCOMPARE(csv.status, 0);
        // CSV rows end with CR LF, and empty parts, such as the one after the last row, are
        // skipped.
        QStringList rows = csv.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(rows.takeFirst(), QStringLiteral("time,unit_time,value,status,raise,lower,alarm"));
        QVERIFY2(rows.size() >= 3, qPrintable(csv.out));
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT[\\d:.]+Z?,[^,]*,[-\\d.]+,[01],[01],[01],\\d*$"))
                         .match(rows[i]).hasMatch(), qPrintable(rows[i]));
            // The column at index 2 of the first three rows holds the same values the watch
            // printed, in the same order.
            QCOMPARE(rows[i].section(QLatin1Char(','), 2, 2).toDouble(), shown[i].toDouble());
        }

        // A one-day bucket of 86400 seconds gathers this test's readings into a single line.
        const Run buckets = korvoctl(history + QStringList{"Site_1", "0", "--bucket", "86400"});
        QVERIFY2(QRegularExpression(QStringLiteral("^time=\\S+ min=\\S+ max=\\S+ mean=\\S+\n$")).match(buckets.out).hasMatch(),
                 qPrintable(buckets.out));
        // Channel 32, and the word yesterday given to --from, are both refused as usage errors.
        QCOMPARE(korvoctl(history + QStringList{"Site_1", "32"}).status, 2);
        QCOMPARE(korvoctl(history + QStringList{"Site_1", "0", "--from", "yesterday"}).status, 2);
    }

    void alarmCommands()
    {
        // Acknowledging everything first empties the new stack, so it holds only the alarms raised
        // below.
        QCOMPARE(korvoctl(base() + QStringList{"alarms", "ack", "all"}).out, QStringLiteral("code=1\n"));
        // Channel 4's alarm is raised twice with the same kind, so both raises end up in one
        // entry.
        for (const char *raise : {"alarm 4 3", "alarm 6 6", "alarm 4 3"})
            QCOMPARE(sim.console(raise), QStringLiteral("ok"));

        Run r = korvoctl(base() + QStringList{"alarms"});
        QCOMPARE(r.status, 0);
        // The unit numbered the raises 1, 2 and 3 in turn. Channel 4 got 1 and 3, listed newest
        // first as 3,1, and channel 6 got 2.
        QVERIFY2(r.out.contains(QRegularExpression(
                     "^stack=new channel=4 kind=3 alarms=3,1 text=Meter Low Critical Alarm\n"
                     "stack=new channel=6 kind=10 alarms=2 text=Status Critical Alarm\n")),
                 qPrintable(r.out));
        // Before any of these is acknowledged, channel 4 is not on the saved stack.
        QVERIFY2(!r.out.contains(QLatin1String("stack=saved channel=4 ")), qPrintable(r.out));

        // Both alarms of channel 4 move to the saved stack; channel 6 keeps its alarm.
        r = korvoctl(base() + QStringList{"alarms", "ack", "4"});
        QCOMPARE(r.status, 0);
        // Both numbers of the merged entry count, so two alarms are acknowledged.
        QCOMPARE(r.out, QStringLiteral("acknowledged=2\n"));
        r = korvoctl(base() + QStringList{"alarms"});
        QVERIFY2(r.out.contains(QRegularExpression("^stack=new channel=6 kind=10 alarms=\\d+ text=Status Critical Alarm\n")),
                 qPrintable(r.out));
        QVERIFY2(r.out.contains(QRegularExpression("\nstack=saved channel=4 kind=3 alarms=[\\d,]+ text=Meter Low Critical Alarm\n")),
                 qPrintable(r.out));
        QVERIFY2(!r.out.contains(QLatin1String("stack=new channel=4 ")), qPrintable(r.out));

        // A missing channel, channel 33 and an unknown alarms subcommand are usage errors.
        for (const QStringList &bad : {QStringList{"alarms", "ack"}, QStringList{"alarms", "ack", "33"},
                                       QStringList{"alarms", "list"}})
            QCOMPARE(korvoctl(base() + bad).status, 2);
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
        // The reported item count equals the number of lines written to the file.
        QCOMPARE(r.out, QStringLiteral("items=%1\n").arg(lines.size()));
        // Static, so the pattern is built once. Each line names a memory, then two numbers, then
        // hex that holds two digits for each byte counted by the second number.
        static const QRegularExpression line(QStringLiteral("^(EEPROM|SEEPROM) (\\d+) (\\d+) ([0-9a-f]*)$"));
        for (const QString &l : lines) {
            const auto m = line.match(l);
            QVERIFY2(m.hasMatch(), qPrintable(l));
            QCOMPARE(m.captured(4).size(), 2 * m.captured(3).toInt());
        }
        QVERIFY(lines.contains(QStringLiteral("EEPROM 0 4 ffffffff")) || lines.size() > 50);
    }

    // A site file saved by the program deciphers to the text it was built from, enciphers back
    // to a file the program loads, and the round trip keeps the text.
    void siteFileRoundTrip()
    {
        TempHome program;
        // Two site tables are made, so index 1 exists to load into later.
        program.program->resizeSiteTables(2);
        SiteExport exporter(*program.program);
        SiteFile files(*program.program, exporter);
        program.program->siteData(0).seeprom.SiteLabel = QStringLiteral("Pump Station");
        program.program->siteData(0).seeprom.MeterLabels[4] = QStringLiteral("Flow");
        const QString key = QStringLiteral("Install-Key-7");
        const QString saved = home.filePath(QStringLiteral("saved.ste"));
        QVERIFY(files.SaveSite(0, saved, key));

        const QString text = home.filePath(QStringLiteral("saved.txt"));
        Run r = korvoctl({"site-file", "decode", saved, "--key", key, "--to", text});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // The decoded file must equal, byte for byte, the program's own export of the same site.
        QCOMPARE(readAll(text), exporter.exportText(true, 0, false));

        const QString encoded = home.filePath(QStringLiteral("encoded.ste"));
        r = korvoctl({"site-file", "encode", text, "--key", key, "--to", encoded});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(QRegularExpression(QStringLiteral("^bytes=\\d+\n$")).match(r.out).hasMatch());
        // The site label must not appear in the encoded file as plain text.
        QVERIFY(!readAll(encoded).contains("Pump Station"));

        // The key may come from standard input instead of the command line.
        const QString again = home.filePath(QStringLiteral("again.txt"));
        // A QProcess is used directly so the key can be written to standard input; KORVOCTL names
        // the executable.
        QProcess p;
        p.start(qEnvironmentVariable("KORVOCTL"), {"site-file", "decode", encoded, "--key", "-", "--to", again});
        p.write(key.toLatin1() + "\n");
        // Closing the write channel gives the tool end of input after the key's line.
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        // The key from standard input decodes to the same text as the key given as an argument.
        QCOMPARE(readAll(again), readAll(text));

        // The program loads the tool's encoding into the second site just as it loads its own
        // files.
        QCOMPARE(files.LoadSite(1, encoded, key), SiteFile::LoadResult::Loaded);
        QCOMPARE(program.program->siteData(1).seeprom.SiteLabel, QStringLiteral("Pump Station"));
        QCOMPARE(program.program->siteData(1).seeprom.MeterLabels[4], QStringLiteral("Flow"));

        // A file of the older, unsealed form decodes too, and says so beside its usual answer.
        QByteArray plainText = readAll(text);
        QBuffer plain(&plainText);
        plain.open(QIODevice::ReadOnly);
        ContainerHeader header;
        // The older form keeps the key, base64-encoded, in the header under SiteFile::KeyVerifier.
        header.texts[SiteFile::KeyVerifier] = key.toLatin1().toBase64();
        QByteArray oldForm;
        QBuffer out(&oldForm);
        out.open(QIODevice::WriteOnly);
        QVERIFY(modMD5Shell::WriteContainer(plain, out, key.toLatin1(), header, ContainerVersion{"STE", 0, 0, 1}, 7));
        const QString old = home.filePath(QStringLiteral("old.ste"));
        QVERIFY(writeFile(old, oldForm));
        r = korvoctl({"site-file", "decode", old, "--key", key, "--to", again});
        QCOMPARE(r.status, 0);
        QVERIFY(QRegularExpression(QStringLiteral("^bytes=\\d+\n$")).match(r.out).hasMatch());
        // Status stays 0 and standard output keeps the usual bytes= line; the note about the older
        // form goes only to standard error.
        QCOMPARE(r.err, QStringLiteral("korvoctl: ") + old + QStringLiteral(" is in the older, unsealed form; encoding the text again seals it\n"));
        QCOMPARE(readAll(again), readAll(text));
    }

    // Every refusal says why, exits with 1 and leaves no output file behind.
    void siteFileRefusals()
    {
        TempHome program;
        SiteExport exporter(*program.program);
        SiteFile files(*program.program, exporter);
        const QString key = QStringLiteral("Install-Key-7");
        const QString saved = home.filePath(QStringLiteral("refused.ste"));
        QVERIFY(files.SaveSite(0, saved, key));
        const QByteArray whole = readAll(saved);
        const QByteArray text = exporter.exportText(true, 0, false);
        // The file must be over 200 bytes, so the first 40 bytes and the byte 100 from the end lie
        // in different parts of it, and size() - 100 is a valid index.
        QVERIFY(whole.size() > 200);

        struct Case
        {
            const char *name;
            QByteArray bytes;
            QString verb;
            QString key;
            QString why;
        };
        // Decoding refuses with one of three reasons, depending on whether the key, the contents
        // or the whole form is wrong. The last case encodes export text cut three bytes short,
        // which is not a whole export.
        const QList<Case> cases = {
            {"wrong key", whole, "decode", "Other-Key", "security key does not open"},
            {"cut in the body", whole.left(whole.size() - 7), "decode", key, "damaged"},
            {"bytes added", whole + "x", "decode", key, "damaged"},
            {"cut in the header", whole.left(40), "decode", key, "not a site file"},
            {"empty", QByteArray(), "decode", key, "not a site file"},
            {"export text, not a site file", text, "decode", key, "not a site file"},
            {"a changed byte", [&] {
                 QByteArray b = whole;
                 // XOR with 0x55 flips four bits of one byte 100 from the end, changing its value
                 // without changing the file's length.
                 b[b.size() - 100] = char(b[b.size() - 100] ^ 0x55);
                 return b;
             }(), "decode", key, "damaged"},
            {"cut export text", text.left(text.size() - 3), "encode", key, "not a whole site export"},
        };
        for (const Case &c : cases) {
            const QString source = home.filePath(QStringLiteral("source.bin"));
            const QString target = home.filePath(QStringLiteral("target.out"));
            // The target is removed before each case, so the existence check sees only what this
            // case left.
            QFile::remove(target);
            QVERIFY(writeFile(source, c.bytes));
            const Run r = korvoctl({"site-file", c.verb, source, "--key", c.key, "--to", target});
            QVERIFY2(r.status == 1, c.name);
            QVERIFY2(r.err.contains(c.why), qPrintable(QString::fromLatin1(c.name) + ": " + r.err));
            QVERIFY2(!QFile::exists(target), c.name);
        }

        // A missing input file is a run-time failure with status 1, not a usage error.
        const Run missing = korvoctl({"site-file", "decode", home.filePath("nothing.ste"), "--key", key, "--to", "x"});
        QCOMPARE(missing.status, 1);
        // Each list lacks or misuses an argument: no --key, an unknown verb, no --to, and users
        // list without a file.
        for (const QStringList &bad : {QStringList{"site-file", "decode", saved, "--to", "x"},
                                       QStringList{"site-file", "frobnicate", saved, "--key", key, "--to", "x"},
                                       QStringList{"site-file", "encode", saved, "--key", key},
                                       QStringList{"users", "list"}}) {
            const Run r = korvoctl(bad);
            QVERIFY2(r.status == 2, qPrintable(bad.join(' ')));
            QVERIFY(r.err.endsWith(QLatin1String("\nTry 'korvoctl --help'.\n")));
        }
    }

    // Export from the unit, change a label in the text, import: the unit's memory holds the
    // new label. Import uploads the changes only, and the operation-mode byte goes with every
    // such upload. A text that does not read to its end changes nothing.
    void exportThenImport()
    {
        const QString exported = home.filePath(QStringLiteral("unit.txt"));
        Run r = korvoctl(base() + QStringList{"export", exported});
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        QVERIFY(QRegularExpression(QStringLiteral("^items=\\d+\n$")).match(r.out).hasMatch());

        TempHome program;
        SiteExport exporter(*program.program);
        // The exported text is imported into a fresh program, so the edit there starts from the
        // unit's own values.
        QVERIFY(exporter.importText(false, readAll(exported), 0, false));
        // The label must differ first, or the import below would have nothing to change.
        QVERIFY(program.program->siteData(0).seeprom.MeterLabels[1] != QStringLiteral("Tank Level"));
        program.program->siteData(0).seeprom.MeterLabels[1] = QStringLiteral("Tank Level");
        const QString edited = home.filePath(QStringLiteral("edited.txt"));
        QVERIFY(writeFile(edited, exporter.exportText(false, 0, false)));

        r = korvoctl(base() + QStringList{"import", edited});
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        // Two items: the changed label and the operation-mode byte.
        QCOMPARE(r.out, QStringLiteral("written=2 items\n"));
        // Meter labels of the first chassis: 16 bytes each from serial-EEPROM address 4906.
        const QString seeprom = simMemory().value(QStringLiteral("seeprom")).toString();
        // Label 1 starts at byte 4906 + 16 = 4922. The dump is hex with two characters per byte,
        // so the label starts at character 9844, and its 10 letters plus the terminating zero take
        // 22 characters.
        QCOMPARE(seeprom.mid(2 * (4906 + 16), 22), QString::fromLatin1(QByteArray("Tank Level\0", 11).toHex()));

        // Importing the same text again finds nothing left to write but the operation mode.
        QCOMPARE(korvoctl(base() + QStringList{"import", edited}).out, QStringLiteral("written=1 items\n"));

        program.program->siteData(0).seeprom.MeterLabels[1] = QStringLiteral("Other");
        program.program->siteData(0).seeprom.SiteLabel = QStringLiteral("Elsewhere");
        const QByteArray text = exporter.exportText(false, 0, false);
        // Dropping the last three bytes leaves a text that does not read to its end.
        QVERIFY(writeFile(edited, text.left(text.size() - 3)));
        const QJsonObject before = simMemory();
        r = korvoctl(base() + QStringList{"import", edited});
        QCOMPARE(r.status, 1);
        // Status 1 and zero items: nothing at all is written, not even the operation mode.
        QCOMPARE(r.out, QStringLiteral("written=0 items\n"));
        const QJsonObject after = simMemory();
        // The memory dump must not be empty, or the equality checks below would pass on two empty
        // values.
        QVERIFY(!after.value(QStringLiteral("seeprom")).toString().isEmpty());
        QCOMPARE(after.value(QStringLiteral("seeprom")), before.value(QStringLiteral("seeprom")));
        QCOMPARE(after.value(QStringLiteral("eeprom")), before.value(QStringLiteral("eeprom")));

        // An import without a file and an export with an unknown option are both usage errors.
        QCOMPARE(korvoctl(base() + QStringList{"import"}).status, 2);
        QCOMPARE(korvoctl(base() + QStringList{"export", exported, "--fast"}).status, 2);
    }

    // The accounts of a users file, never their passwords; a file of another kind is refused.
    void usersList()
    {
        vqUserColl users;
        ScriptedDialogs dialogs;
        // The collection's security key, which must not appear anywhere in the listing.
        users.securityKey = QStringLiteral("Install-Key-7");
        const QDateTime made(QDate(2026, 3, 14), QTime(9, 30));
        QVERIFY(users.UpdateUser({"Chief", "chief-secret-pw", 3, "Initial Install", made}, dialogs));
        QVERIFY(users.UpdateUser({"Op_1", "operator-pw", 1, "Chief %1", made.addDays(1)}, dialogs));
        const QString path = home.filePath(QStringLiteral("users.kus"));
        // An empty string means the file was saved.
        QCOMPARE(UsersFile::saveUserData(users, path, made), QString());

        Run r = korvoctl({"users", "list", path});
        QCOMPARE(r.status, 0);
        // Creation dates print as year-month-day, with the second a day after the first, and the
        // creator text is printed as stored, with %1 left unreplaced.
        QCOMPARE(r.out, QStringLiteral("name=Chief level=3 level-text=Super Administrator created=2026-03-14 "
                                       "creator=Initial Install\n"
                                       "name=Op_1 level=1 level-text=Controller created=2026-03-15 creator=Chief %1\n"));
        // Neither password, the security key nor the word argon may appear in either output
        // stream.
        for (const char *secret : {"chief-secret-pw", "operator-pw", "argon", "Install-Key-7"})
            QVERIFY(!(r.out + r.err).contains(QLatin1String(secret)));

        const QString foreign = home.filePath(QStringLiteral("foreign.kus"));
        // A settings-style text file is recognised as another kind of file and refused with status
        // 1 and no output.
        QVERIFY(writeFile(foreign, "[Settings]\nname=value\n"));
        r = korvoctl({"users", "list", foreign});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QLatin1String("not a users file")), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());

        // A users file cut short by five bytes is recognised but fails to load.
        QVERIFY(writeFile(foreign, readAll(path).left(readAll(path).size() - 5)));
        r = korvoctl({"users", "list", foreign});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QLatin1String("was not loaded")), qPrintable(r.err));
        // A missing file also gives status 1.
        QCOMPARE(korvoctl({"users", "list", home.filePath("absent.kus")}).status, 1);
    }

    void deviceByPath()
    {
        // --device names the simulator's device path directly, with no --home or --port.
        const Run r = korvoctl({"--device", sim.devicePath(), "--code", "40617395", "ping"});
        QCOMPARE(r.out, QStringLiteral("code=1\n"));
    }

    void missingPortIsRefused()
    {
        // Port 9 has no unit. The 200 ms timeout keeps the wait short, and the failure is a
        // run-time one with status 1.
        const Run r = korvoctl({"--home", home.path(), "--port", "9", "--timeout", "200", "ping"});
        QCOMPARE(r.status, 1);
    }
};

KORVO_TEST(TestKorvoCtl)
#include "tst_korvoctl.moc"
