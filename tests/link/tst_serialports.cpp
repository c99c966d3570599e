/*
 * Checks three pieces that explain a serial line that will not open: PortOpenFailure, which turns
 * an errno, the device's group and any holder into one message; SerialLineHolder, which reads lock
 * files to find who holds a line; and SerialPortInventory, which lists a device folder's ports. It
 * also checks how a serial link turns a port number into a device, through its port-map folder,
 * its port table and then a ttyS fallback. Pseudo-terminals from PtyPeer stand in for adapters,
 * and symlinks in temporary folders stand in for device names.
 */
#include "IvqSerialComm.h"
#include "PortOpenFailure.h"
#include "PtyPeer.h"
#include "SerialLineHolder.h"
#include "SerialPortInventory.h"
#include "TestRegistry.h"
#include "vqComm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool writeLock(const QString &directory, const QString &device, const QByteArray &content)
{
    // The lock goes straight into the given folder under the name lockFileName derives from the
    // device, so tests never touch the system lock folder.
    QFile lock(directory + QLatin1Char('/') + SerialLineHolder::lockFileName(device));
    // True only if the file opened and every byte was written. Empty content writes 0 of 0 bytes
    // and still counts, which the empty-lock case below relies on.
    return lock.open(QIODevice::WriteOnly) && lock.write(content) == content.size();
}

// The pid of a process that has ended and been reaped: no process has it for now.
qint64 deadPid()
{
    // The child exits at once. Reaping it with waitpid is what frees the pid: an unreaped child
    // would stay a zombie that still owns it.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// Builds a serial link through the vqComm factory by class name, then points it at a port-map
// folder and a port number. The caller owns the result.
std::unique_ptr<IvqSerialComm> linkTo(const QString &portMap, qint16 port)
{
    auto link = vqComm::Create<IvqSerialComm>(QLatin1String(vqComm::SerialCommClass));
    link->setPortMapDirectory(portMap);
    link->setPortNum(port);
    return link;
}

} // namespace

// The machine's serial ports, why one will not open, and who holds a line.
class TestSerialPorts : public QObject
{
    Q_OBJECT

private slots:
    // Expected texts follow the errno. EACCES names the device's group, but a root-owned node
    // still gets the dialout advice. ENOENT asks to check the adapter. EBUSY with no holder gets
    // the bare system text.
    void failureSaysWhyAndWhatToDo_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no permission, dialout device")
            << EACCES << "dialout"
            << "/dev/ttyUSB0: Permission denied; add the user to the dialout group (sudo usermod -aG dialout $USER) "
               "and log in again";
        QTest::newRow("no permission, root's node") << EACCES << "root"
                                                    << "/dev/ttyUSB0: Permission denied; add the user "
                                                       "to the dialout group (sudo usermod -aG "
                                                       "dialout $USER) and log in again";
        QTest::newRow("no permission, another group")
            << EACCES << "uucp"
            << "/dev/ttyUSB0: Permission denied; add the user to the uucp group (sudo usermod -aG uucp $USER) and log "
               "in again";
        QTest::newRow("gone") << ENOENT << ""
                              << "/dev/ttyUSB0: No such file or directory; check that the adapter is plugged in";
        QTest::newRow("busy") << EBUSY << "dialout"
                              << "/dev/ttyUSB0: Device or resource busy";
    }

    // Only device, error and deviceGroup are set, so text() depends on nothing else. For EACCES
    // with "uucp" it reads "/dev/ttyUSB0: Permission denied; add the user to the uucp group (sudo
    // usermod -aG uucp $USER) and log in again".
    void failureSaysWhyAndWhatToDo()
    {
        QFETCH(int, error);
        QFETCH(QString, group);
        QFETCH(QString, expected);
        PortOpenFailure failure;
        failure.device = QStringLiteral("/dev/ttyUSB0");
        failure.error = error;
        failure.deviceGroup = group;
        QCOMPARE(failure.text(), expected);
    }

    // Both forms of lock file name a live holder; a dead one's lock, junk or no lock holds nothing.
    void lockFilesNameTheHolder()
    {
        QTemporaryDir locks;
        const QString device = QStringLiteral("/dev/ttyUSB7");
        // The name is "LCK.." plus the path below /dev with each further slash turned into an
        // underscore: /dev/pts/3 gives LCK..pts_3.
        QCOMPARE(SerialLineHolder::lockFileName(device), QStringLiteral("LCK..ttyUSB7"));
        QCOMPARE(SerialLineHolder::lockFileName(QStringLiteral("/dev/pts/3")), QStringLiteral("LCK..pts_3"));
        // With no lock file at all, the line is not held.
        QVERIFY(!SerialLineHolder::of(device, locks.path()).isHeld());

        const qint64 self = QCoreApplication::applicationPid();
        // The pid right-aligned in ten characters and ended by a newline. For pid 4242 this is six
        // spaces, then "4242\n".
        const QString self10 = QStringLiteral("%1\n").arg(self, 10);
        // The second form adds a program and a host after the pid. program() must come out as
        // "test_link" for the pid-only form too, so the name cannot come only from the file's
        // second line.
        for (const QByteArray &content : {self10.toLatin1(), QByteArray::number(self) + "\ntest_link\nhost\n"}) {
            QVERIFY(writeLock(locks.path(), device, content));
            const SerialLineHolder holder = SerialLineHolder::of(device, locks.path());
            QVERIFY(holder.isHeld());
            QCOMPARE(holder.pid(), self);
            QCOMPARE(holder.program(), QStringLiteral("test_link"));
        }
        for (const QByteArray &content :
             {QString::number(deadPid()).toLatin1(), QByteArray("garbage\n"), QByteArray()}) {
            QVERIFY(writeLock(locks.path(), device, content));
            QVERIFY2(!SerialLineHolder::of(device, locks.path()).isHeld(), content.constData());
        }

        // error is never set here, yet the expected text reads busy once a holder is given, with
        // the holder's program and pid appended.
        PortOpenFailure failure;
        failure.device = device;
        QVERIFY(writeLock(locks.path(), device, self10.toLatin1()));
        failure.holder = SerialLineHolder::of(device, locks.path());
        QCOMPARE(failure.text(),
                 QStringLiteral("/dev/ttyUSB7: Device or resource busy; held by test_link (pid %1)").arg(self));
    }

    // One entry per device, kept by its by-id name; adapters the port information misses are found.
    void inventoryOfADeviceFolder()
    {
        PtyPeer adapter;
        PtyPeer modem;
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("serial/by-id")));
        const QString byId = root.path() + QStringLiteral("/serial/by-id/usb-Test_Adapter_0001-if00-port0");
        // The adapter gets three names: a by-id link, a ttyUSB7 link and, further down, a link
        // whose name does not look like a tty. All three must collapse to a single entry.
        QVERIFY(QFile::link(adapter.slavePath(), byId));
        QVERIFY(QFile::link(adapter.slavePath(), root.path() + QStringLiteral("/ttyUSB7")));
        QVERIFY(QFile::link(modem.slavePath(), root.path() + QStringLiteral("/ttyACM0")));
        // Unplugged: the names stay behind for a moment with nothing at their end.
        QVERIFY(QFile::link(QStringLiteral("/dev/no-such-tty"), root.path() + QStringLiteral("/ttyUSB9")));
        QVERIFY(QFile::link(QStringLiteral("/dev/no-such-tty"),
                            root.path() + QStringLiteral("/serial/by-id/usb-Gone_0002-if00-port0")));
        QVERIFY(QFile::link(adapter.slavePath(), root.path() + QStringLiteral("/not-a-tty-name")));

        // Two entries are expected: the modem and the adapter.
        const QList<SerialPortEntry> ports = SerialPortInventory(root.path()).ports();
        QCOMPARE(ports.size(), 2);
        // The modem has no by-id name, so its path is expected to be the pty itself rather than
        // the ttyACM0 link. The adapter keeps its by-id link as path. device is the resolved path
        // in both cases.
        QCOMPARE(ports.at(0).path, modem.slavePath());
        QCOMPARE(ports.at(0).device, SerialPortInventory::resolved(modem.slavePath()));
        QCOMPARE(ports.at(1).path, byId);
        QCOMPARE(ports.at(1).device, SerialPortInventory::resolved(adapter.slavePath()));
    }

    // The port map wins, then the port table, then ttyS<n-1>.
    void portNumbersResolveThroughMapThenTable()
    {
        PtyPeer peer;
        QTemporaryDir ports;
        // Port 2 is mapped in the folder and also answered by the table, so the map's pty must
        // win.
        QVERIFY(peer.mapAsPort(ports.path(), 2));
        auto link = linkTo(ports.path(), 2);
        // The table answers ports 1 to 3 and returns an empty string above that, which lets port 4
        // reach the last fallback.
        link->setPortTable(
            [](qint16 n) { return n <= 3 ? QStringLiteral("/dev/serial/by-id/table-%1").arg(n) : QString(); });
        QCOMPARE(link->deviceName(), peer.slavePath());
        link->setPortNum(3);
        QCOMPARE(link->deviceName(), QStringLiteral("/dev/serial/by-id/table-3"));
        link->setPortNum(4);
        // Neither the map nor the table has port 4, so it becomes ttyS<n-1>: 4 - 1 gives
        // /dev/ttyS3.
        QCOMPARE(link->deviceName(), QStringLiteral("/dev/ttyS3"));
    }

    void missingDeviceSaysSo()
    {
        QTemporaryDir ports;
        // COM5 is a link to a target that does not exist, so opening fails with ENOENT.
        QVERIFY(QFile::link(ports.path() + QStringLiteral("/nothing-here"), ports.path() + QStringLiteral("/COM5")));
        auto link = linkTo(ports.path(), 5);
        link->vqcConnect();
        QVERIFY(!link->isConnected());
        const QString reason = QStringLiteral("No such file or directory; check that the adapter is plugged in");
        // A mapped port's message starts with the COM name, followed by the target it resolved to
        // in parentheses.
        QCOMPARE(link->openFailure(), QStringLiteral("COM5 (%1/nothing-here): %2").arg(ports.path(), reason));
        // Named outright, the device is the port.
        link->setDevicePath(QStringLiteral("/dev/does-not-exist"));
        // The same link object connects again after a failure; openFailure() must then carry the
        // new message only, with no COM prefix.
        link->vqcConnect();
        QCOMPARE(link->openFailure(), QStringLiteral("/dev/does-not-exist: ") + reason);
    }

    // A line is taken by whoever opened it first, under any of its names, until it is closed;
    // a second link in the same process is refused as another program is.
    void anOpenLineIsHeld()
    {
        // The lock-file holder is only found when the lock folder can be written. Without it, the
        // expected message could not name the program and pid.
        if (!QFileInfo(QLatin1String(SerialLineHolder::LockDirectory)).isWritable())
            QSKIP("the lock folder is not writable here, so lines are locked by descriptor only");
        PtyPeer peer;
        QTemporaryDir ports;
        QVERIFY(peer.mapAsPort(ports.path(), 1));
        // Port 1 (through mapAsPort) and COM2 lead to the same pty, so the two links open one line
        // under two names.
        QVERIFY(QFile::link(peer.slavePath(), ports.path() + QStringLiteral("/COM2")));
        auto first = linkTo(ports.path(), 1);
        auto second = linkTo(ports.path(), 2);
        first->vqcConnect();
        QVERIFY2(first->isConnected(), qPrintable(first->openFailure()));
        QCOMPARE(first->openFailure(), QString());

        second->vqcConnect();
        QVERIFY(!second->isConnected());
        // The holder is this very process, because the first link lives in the same test program.
        QCOMPARE(second->openFailure(),
                 QStringLiteral("COM2 (%1): Device or resource busy; held by test_link (pid %2)")
                     .arg(SerialPortInventory::resolved(peer.slavePath()))
                     .arg(QCoreApplication::applicationPid()));

        // Closing the first link releases the line, so the second can now open it.
        first->vqcDisconnect();
        second->vqcConnect();
        QVERIFY2(second->isConnected(), qPrintable(second->openFailure()));
    }
};

KORVO_TEST(TestSerialPorts)
#include "tst_serialports.moc"
