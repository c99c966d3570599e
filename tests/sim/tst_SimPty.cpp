/*
 * Checks that a simulated unit answers over a real pseudo-terminal, and that the simulator runs,
 * links and refuses options as a program. In the first test the wiring is explicit: bytes arriving
 * at the pty go to the line's receive slot, and whatever the line transmits is written back to the
 * pty. A ProgramEnd opening the device path therefore talks to the unit as it would to a serial
 * port. The other two tests run the executable named by KORVO_SIM and are skipped without it.
 */
#include "KorvoCommands.h"
#include "ProgramEnd.h"
#include "PtyPort.h"
#include "SimRequest.h"
#include "SimUnit.h"
#include "TestRegistry.h"
#include "UnitLine.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace KorvoCmd;
using SimRequest::bytes;
using SimRequest::MasterCode;
using SimRequest::factory;

class TestSimPty : public QObject
{
    Q_OBJECT
private slots:
    void answersOverRealSerialPort()
    {
        SimUnit unit(UnitVariant::korvo(), factory(), 1);
        UnitLine line(unit, {});
        PtyPort pty;
        QString error;
        QVERIFY2(pty.open(&error), qPrintable(error));
        QObject::connect(&pty, &PtyPort::received, &line, &UnitLine::receive);
        QObject::connect(&line, &UnitLine::transmit, &pty, &PtyPort::write);

        {
            ProgramEnd program(pty.devicePath());
            QVERIFY(program.opened);
            QCOMPARE(program.ask(Ping), QByteArray("k"));
            // A baud rate set by the program end can be seen from the unit side as lineBaud.
            program.port.setBaudRate(9600);
            QCOMPARE(pty.lineBaud(), 9600);
        }
        // The program closed its end; the line is still there for the next open.
        ProgramEnd again(pty.devicePath());
        QVERIFY(again.opened);
        // With pacing at 9600 baud, pending() must be 0 once the whole answer has arrived.
        pty.setPacing(9600);
        // Reads 255 bytes from address 0x0300, so the answer is 'k' plus 255 bytes, 256 in all.
        const QByteArray memory = again.ask(EEPROMRead, bytes({255, 0, 3}));
        QCOMPARE(memory.size(), 256);
        QCOMPARE(pty.pending(), 0);
    }

    void runsAsProgram()
    {
        const QString sim = qEnvironmentVariable("KORVO_SIM");
        if (sim.isEmpty())
            QSKIP("KORVO_SIM names the simulator when the tests run under ctest");
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("COM1"));
        QProcess process;
        process.start(sim, {QStringLiteral("--link"), link, QStringLiteral("--tick"), QStringLiteral("0"),
                            QStringLiteral("--quiet"), QStringLiteral("--variant"), QStringLiteral("lm6")});
        QByteArray out;
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] { out += process.readAllStandardOutput(); });
        QTRY_VERIFY_WITH_TIMEOUT(out.contains("ready"), 10000);
        QVERIFY(out.contains("LM6"));
        // --link makes a symbolic link to the device, and a clean quit removes it again.
        QVERIFY(QFileInfo(link).isSymLink());

        {
            ProgramEnd program(link);
            QVERIFY(program.opened);
            QCOMPARE(program.ask(FirmwareVersion), QByteArray("k2.05.\x80"));
            // Standard input is the console: console meter 2 shows up as the second comma field of
            // the group 0 poll, printed with two decimals.
            process.write("meter 2 12.5\n");
            QTRY_VERIFY(out.contains("ok"));
            QCOMPARE(program.ask(ReadMeters, bytes({0})).split(',').at(1), QByteArray("12.50"));
        }

        process.write("quit\n");
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 10000);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    void refusesBadCommandLine()
    {
        const QString sim = qEnvironmentVariable("KORVO_SIM");
        if (sim.isEmpty())
            QSKIP("KORVO_SIM names the simulator when the tests run under ctest");
        // Each case is one bad option value. Every one must end with exit code 2 and a message
        // starting "korvo-sim: ", apart from the code 1 used for a refused state file.
        const QList<QStringList> cases = {
            {QStringLiteral("--variant"), QStringLiteral("korvo9")},
            {QStringLiteral("--expansions"), QStringLiteral("4")},
            {QStringLiteral("--baud"), QStringLiteral("1000")},
            {QStringLiteral("--fw"), QStringLiteral("2")},
            {QStringLiteral("--code"), QStringLiteral("3=12345678901234567")},
            {QStringLiteral("--code"), QStringLiteral("4=1234")},
            {QStringLiteral("--port"), QStringLiteral("1")},
        };
        for (const QStringList &args : cases) {
            QProcess process;
            process.start(sim, args);
            QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 10000);
            QCOMPARE(process.exitCode(), 2);
            QVERIFY2(process.readAllStandardError().startsWith("korvo-sim: "), qPrintable(args.join(' ')));
        }
    }
};

KORVO_TEST(TestSimPty)
#include "tst_SimPty.moc"
