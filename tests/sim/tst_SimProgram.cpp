/*
 * Runs the korvo-sim program named by KORVO_SIM as a separate process and talks to it the way
 * outside tools would. It uses the pseudo-terminal device the program prints, its TCP and web
 * ports, its control socket, and its standard input and output. SimBinary gathers everything the
 * process prints, so device paths, ports and status lines can be read from that output. It also
 * shuts the process down when it goes out of scope. Each test starts its own process, so options,
 * faults and state files are checked from the command line through to the answers a ProgramEnd
 * receives.
 */
#include "KorvoCommands.h"
#include "ProgramEnd.h"
#include "TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace KorvoCmd;
using SimRequest::bytes;

namespace {

// The korvo-sim program, with all it prints gathered up.
struct SimBinary
{
    bool start(const QStringList &options)
    {
        // Connected before start, so that nothing printed early is lost.
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { out += process.readAllStandardOutput(); });
        process.start(qEnvironmentVariable("KORVO_SIM"), options);
        // Waits up to 10 s for the ready line or for the process to end. Success needs the process
        // to be still running, so a process that exits on bad options returns false.
        return QTest::qWaitFor([this] { return out.contains(" ready on ") || process.state() == QProcess::NotRunning; },
                               10000)
               && process.state() == QProcess::Running;
    }
    // Sends quit on standard input, where the simulator reads its console commands, and kills the
    // process only if it has not ended within 5 s.
    ~SimBinary()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.write("quit\n");
        if (!QTest::qWaitFor([this] { return process.state() == QProcess::NotRunning; }, 5000))
            process.kill();
    }
    QString device() const
    {
        // The first printed line must be "KORVO-SIM DEVICE " followed by the path; 17 is the
        // length of that prefix. Any other first line gives an empty path.
        const QByteArray first = out.left(out.indexOf('\n'));
        return first.startsWith("KORVO-SIM DEVICE ") ? QString::fromLocal8Bit(first.mid(17)) : QString();
    }
    quint16 portAfter(const char *text) const
    {
        // Finds the first place where the given text is followed by digits; with no match,
        // captured(1) is empty and the port comes out as 0.
        const auto m = QRegularExpression(QRegularExpression::escape(QLatin1String(text)) + QStringLiteral("(\\d+)"))
                           .match(QString::fromLocal8Bit(out));
        return quint16(m.captured(1).toUInt());
    }

    QProcess process;
    QByteArray out;
};

// Opens a fresh control connection for each request and returns the whole newline-terminated
// reply, or an empty array after 5 s.
QByteArray control(const QString &path, const QByteArray &request)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    QByteArray received;
    QObject::connect(&socket, &QLocalSocket::readyRead, [&] { received += socket.readAll(); });
    socket.write(request + '\n');
    return QTest::qWaitFor([&] { return received.endsWith('\n'); }, 5000) ? received : QByteArray();
}

// The answer counts as complete when the server closes the connection, so this waits for the
// socket to become unconnected; after 5 s it gives an empty result.
QByteArray httpGet(quint16 port, const QByteArray &target)
{
    QTcpSocket socket;
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write("GET /" + target + " HTTP/1.1\r\nHost: unit\r\n\r\n");
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000))
        return {};
    return received;
}

// Each call starts and stops its own simulator, so two calls with the same options can be compared
// answer for answer. A failed start gives an empty list.
QList<QByteArray> polls(const QStringList &options, int count)
{
    SimBinary sim;
    if (!sim.start(options))
        return {};
    ProgramEnd program(sim.device());
    QList<QByteArray> answers;
    for (int i = 0; i < count; ++i)
        answers.append(program.ask(ReadMeters, bytes({0})));
    return answers;
}

} // namespace

class TestSimProgram : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Tests that need the executable are skipped when the variable is unset.
        if (qEnvironmentVariableIsEmpty("KORVO_SIM"))
            QSKIP("KORVO_SIM names the simulator when the tests run under ctest");
    }

    void servesEveryLinkFromOneProcess()
    {
        QTemporaryDir dir;
        const QString socket = dir.filePath(QStringLiteral("control"));
        SimBinary sim;
        // Port 0 for TCP and HTTP lets the process choose free ports, which portAfter reads back
        // from its output. The failure message is everything printed so far.
        QVERIFY2(sim.start({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--http"), QStringLiteral("0"),
                            QStringLiteral("--control"), socket, QStringLiteral("--tick"), QStringLiteral("0"),
                            QStringLiteral("--fast"), QStringLiteral("300"), QStringLiteral("--link"),
                            dir.filePath(QStringLiteral("COM3"))}),
                 sim.out.constData());
        QVERIFY(sim.out.startsWith("KORVO-SIM DEVICE /dev/pts/"));

        QTcpSocket tcp;
        QByteArray fromTcp;
        QObject::connect(&tcp, &QTcpSocket::readyRead, [&] { fromTcp += tcp.readAll(); });
        tcp.connectToHost(QHostAddress::LocalHost, sim.portAfter("TCP on 127.0.0.1:"));
        QTRY_COMPARE(fromTcp, bytes({255, 253, 3}));
        tcp.write(SimRequest::frame(SimRequest::MasterCode, Ping));
        // Any bytes beyond the three-byte greeting show that a frame came back.
        QTRY_VERIFY(fromTcp.size() > 3);

        const quint16 web = sim.portAfter("web server on http://127.0.0.1:");
        // The web server answers with an HTTP/1.0 status line, even for a 3000-slash path.
        QVERIFY(httpGet(web, "auth.spi?pw=40617395&pwstat=p").startsWith("HTTP/1.0 200"));
        QVERIFY(httpGet(web, "auth.xml&timestamp=20261212210000").contains("<auth>4</auth>"));
        QVERIFY(httpGet(web, QByteArray(3000, '/')).startsWith("HTTP/1.0"));

        // A meter driven over its high limit becomes an alarm once the (sped-up) validation time
        // has passed.
        QVERIFY(control(socket, R"({"cmd":"meter","args":[1,95]})").contains(R"("ok":true)"));
        ProgramEnd program(sim.device());
        // Seven bytes are 'k' plus two three-byte stack entries. The request is repeated for up to
        // 10 s while the sped-up validation time runs.
        QTRY_VERIFY_WITH_TIMEOUT(program.ask(ReadNewAlarmStack).size() == 7, 10000);  // high warning and critical
        const QJsonObject state =
            QJsonDocument::fromJson(control(socket, R"({"cmd":"dump"})")).object().value(QStringLiteral("state")).toObject();
        QCOMPARE(state.value(QStringLiteral("newStack")).toArray().size(), 2);

        // Pulled out, the device goes away; put back, the alias names the new one.
        QVERIFY(control(socket, R"({"cmd":"unplug"})").contains(R"("ok":true)"));
        QTRY_VERIFY(sim.out.contains("device unplugged"));
        QTRY_VERIFY(!QFile::exists(sim.device()));
        // The device file is gone after unplug, and the old program end is closed before replug.
        program.port.close();
        QVERIFY(control(socket, R"({"cmd":"replug"})").contains(R"("ok":true)"));
        QTRY_VERIFY(sim.out.contains("replugged on "));
        // The alias path given with --link reaches the replugged device.
        ProgramEnd again(dir.filePath(QStringLiteral("COM3")));
        QVERIFY(again.opened);
        QCOMPARE(again.ask(Ping), QByteArray("k"));
    }

    void deterministicRunsRepeat()
    {
        const QStringList options{QStringLiteral("--deterministic"), QStringLiteral("--seed"), QStringLiteral("5"),
                                  QStringLiteral("--quiet")};
        const QList<QByteArray> first = polls(options, 4);
        QCOMPARE(first.size(), 4);
        QVERIFY(first.first().startsWith("k"));
        QVERIFY(first.at(0) != first.at(1));  // the meters move from request to request
        // The unit clock starts at a fixed time in deterministic mode, so the first answer does
        // not depend on the host clock.
        QVERIFY(first.first().contains("00:00:01 01/01/26"));
        // The same seed gives the same four answers, while seed 6 gives different ones.
        QCOMPARE(polls(options, 4), first);
        QVERIFY(polls({QStringLiteral("--deterministic"), QStringLiteral("--seed"), QStringLiteral("6")}, 4) != first);
    }

    void keepsStateAndFaultsFromTheCommandLine()
    {
        QTemporaryDir dir;
        const QString state = dir.filePath(QStringLiteral("unit.state"));
        {
            SimBinary sim;
            // The three Pings below show that 74=x,2 makes command 74 answer 'x' twice before it
            // is answered normally again.
            QVERIFY(sim.start({QStringLiteral("--state"), state, QStringLiteral("--fault"), QStringLiteral("74=x,2")}));
            ProgramEnd program(sim.device());
            QCOMPARE(program.ask(Ping), QByteArray("x"));
            QCOMPARE(program.ask(Ping), QByteArray("x"));
            QCOMPARE(program.ask(Ping), QByteArray("k"));
            // Two bytes, 0xAB 0xCD, at EEPROM address 0x0120 (low byte 0x20 sent first); they must
            // survive the restart through the state file.
            QCOMPARE(program.ask(EEPROMWrite, bytes({2, 0x20, 0x01, 0xAB, 0xCD})), QByteArray("k"));
        }
        SimBinary again;
        QVERIFY(again.start({QStringLiteral("--state"), state}));
        ProgramEnd program(again.device());
        QCOMPARE(program.ask(EEPROMRead, bytes({2, 0x20, 0x01})), QByteArray("k\xAB\xCD"));

        // A state file written by a Korvo run is refused by an lm6 run: exit code 1 and a message
        // about the hardware identity.
        QProcess lm6;
        lm6.start(qEnvironmentVariable("KORVO_SIM"), {QStringLiteral("--variant"), QStringLiteral("lm6"),
                                                      QStringLiteral("--state"), state});
        QTRY_COMPARE_WITH_TIMEOUT(lm6.state(), QProcess::NotRunning, 10000);
        QCOMPARE(lm6.exitCode(), 1);
        QVERIFY(lm6.readAllStandardError().contains("hardware identity"));
    }

    void helpNamesEveryOption()
    {
        QProcess help;
        help.start(qEnvironmentVariable("KORVO_SIM"), {QStringLiteral("--help")});
        QTRY_COMPARE_WITH_TIMEOUT(help.state(), QProcess::NotRunning, 10000);
        const QByteArray text = help.readAllStandardOutput();
        // Each option must appear somewhere in the --help text.
        for (const char *option : {"--variant", "--fw", "--code", "--pcb-rev", "--expansions", "--home", "--port",
                                   "--state", "--tcp", "--http", "--control", "--wave", "--schedule", "--fault",
                                   "--fault-rate", "--seed", "--deterministic", "--fast", "--scenario", "--modem",
                                   "--baud", "--tick", "--dial-ms", "--phone", "--web-delay", "--link"})
            QVERIFY2(text.contains(option), option);
    }
};

KORVO_TEST(TestSimProgram)
#include "tst_SimProgram.moc"
