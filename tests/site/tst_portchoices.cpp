/*
 * Tests how serial ports are offered and numbered. The sources are the port map folder, the port
 * table in the options file, and the devices listed by SerialPortInventory, which PortList merges
 * into labels. Choosing a label returns a COM number and records a new adapter in the table, so
 * later lists and sites resolve that number back to the adapter's by-id name. Most slots use a
 * temporary device folder; two run as root against the real /dev and the korvoctl tool, and skip
 * when that is not possible.
 */
#include "CtlRun.h"
#include "IvqSerialComm.h"
#include "PortList.h"
#include "PortTable.h"
#include "PtyPeer.h"
#include "SimProcess.h"
#include "Site.h"
#include "TempHome.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// A device folder of the test's own: names under serial/by-id and tty names linked to ptys.
struct FakeDevices
{
    // QTemporaryDir removes itself and its contents when the struct goes out of scope, taking the
    // fake names with it.
    QTemporaryDir root;

    QString link(const QString &name, const QString &target) const
    {
        // A name with subfolders, such as serial/by-id/..., gets its folders made first.
        const QString path = root.path() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        // An empty result means the link could not be made, which the callers check.
        return QFile::link(target, path) ? path : QString();
    }
    // The inventory is built on this folder as its root instead of the machine's device folder.
    SerialPortInventory inventory() const { return SerialPortInventory(root.path()); }
};

// Names made in the real /dev for one test, removed again whatever its outcome.
struct DevLinks
{
    QStringList made;
    QStringList folders;
    // Links go before folders, because rmdir removes only empty folders.
    ~DevLinks()
    {
        for (const QString &path : made)
            QFile::remove(path);
        for (const QString &folder : folders)
            QDir().rmdir(folder);
    }
    // Returns false when the link cannot be made. Folders already recorded are still removed by
    // the destructor.
    bool add(const QString &path, const QString &target)
    {
        // Folders made here go again, innermost first.
        for (QString folder = QFileInfo(path).path(); !QFileInfo::exists(folder); folder = QFileInfo(folder).path())
            folders << folder;
        QDir().mkpath(QFileInfo(path).path());
        if (!QFile::link(target, path))
            return false;
        // Only a link made here is recorded. QFile::link refuses an existing name, so a name that
        // was already there is never removed.
        made << path;
        return true;
    }
};

// Returns the first label that contains the path, or an empty string. Labels embed their device
// path, so this finds a device's row.
QString labelFor(const QStringList &labels, const QString &path)
{
    for (const QString &label : labels) {
        if (label.contains(path))
            return label;
    }
    return {};
}

// Readies site 0 for the simulated unit by setting the stored code in slot 3, the chosen serial
// port and access level 3. It does not connect.
void connectToSim(TempHome &home, Site &site, int port)
{
    home.program->siteData(0).eeprom.SERIALPW[3] = QString::fromLatin1(QByteArray("40617395").toBase64());
    home.program->siteData(0).record.Ser.PortNum = quint8(port);
    site.setAccessLevel(3);
}

} // namespace

// The port lists: the port map, the port table and the machine's ports, and the numbers given
// to adapters as they are chosen.
class TestPortChoices : public QObject
{
    Q_OBJECT

private slots:
    // Sets up one port map entry on COM1 and two fake devices, and checks the three labels. It
    // then chooses labels to see numbers assigned, kept across a reload, parsed from text and kept
    // after an unplug.
    void adaptersGetTheLowestFreeNumberAndKeepIt()
    {
        TempHome home;
        PtyPeer mapped, adapter, modem;
        QVERIFY(mapped.mapAsPort(home.program->portMapDirectory(), 1));
        FakeDevices dev;
        const QString byId = dev.link(QStringLiteral("serial/by-id/usb-Test_Adapter_0001-if00-port0"),
                                      adapter.slavePath());
        QVERIFY(!dev.link(QStringLiteral("ttyUSB7"), adapter.slavePath()).isEmpty());
        QVERIFY(!dev.link(QStringLiteral("ttyACM0"), modem.slavePath()).isEmpty());

        const PortList list(*home.program, dev.inventory());
        const QStringList labels = list.labels();
        QCOMPARE(labels.size(), 3);
        // The map's COM1 row comes first. Its label is the number, two spaces and the pty path.
        QCOMPARE(labels.at(0), QStringLiteral("COM1  ") + mapped.slavePath());
        const QString adapterLabel = labelFor(labels, byId);
        // A by-id name is shown with its resolved target after an arrow. The ttyUSB7 link leads to
        // the same device and gets no row of its own, which leaves three labels.
        QCOMPARE(adapterLabel, byId + QStringLiteral(" -> ") + SerialPortInventory::resolved(adapter.slavePath()));

        // COM1 is the map's: the adapter gets 2, the modem 3, and choosing again changes nothing.
        QCOMPARE(list.choose(adapterLabel), 2);
        QCOMPARE(list.choose(labelFor(labels, modem.slavePath())), 3);
        // The repeat finds the adapter's entry in the table instead of assigning 4.
        QCOMPARE(list.choose(adapterLabel), 2);

        const PortList reloaded(*home.program, dev.inventory());
        QVERIFY(reloaded.labels().contains(QStringLiteral("COM2  ") + adapterLabel));
        QCOMPARE(reloaded.labelOf(2), QStringLiteral("COM2  ") + adapterLabel);
        // The table stores the by-id name, not the tty it resolves to.
        QCOMPARE(PortTable(home.program->optionsFile()).device(2), byId);

        // Numbered texts stand for their number; anything else for none.
        QCOMPARE(reloaded.choose(QStringLiteral("Com7")), 7);
        // The number is read from the label's COM prefix whatever follows it, and case is ignored,
        // as Com7 shows.
        QCOMPARE(reloaded.choose(QStringLiteral("COM12  /dev/ttyS11")), 12);
        // Empty text, a number too large, and text with no number all give 0.
        for (const QString &nothing :
             {QString(), QStringLiteral("COM999"), QStringLiteral("Scanning..."), QStringLiteral("COMX")})
            QCOMPARE(reloaded.choose(nothing), 0);
        // A number with no entry is shown as the ttyS device one lower, so COM9 is ttyS8. It is
        // marked not connected when that device is absent.
        QCOMPARE(
            reloaded.labelOf(9),
            QStringLiteral("COM9  /dev/ttyS8")
                + (QFileInfo::exists(QStringLiteral("/dev/ttyS8")) ? QString() : QStringLiteral("  - not connected")));

        // The adapter unplugged: its number stays offered.
        QVERIFY(QFile::remove(byId));
        // With nothing left to resolve, the label shows the stored by-id name alone, with no
        // arrow.
        QVERIFY(PortList(*home.program, dev.inventory())
                    .labels()
                    .contains(QStringLiteral("COM2  ") + byId + QStringLiteral("  - not connected")));
    }

    // assign picks the lowest number that is neither in the given taken set nor already held in
    // the table. Relative or overlong paths get 0.
    void theTableSkipsTakenNumbersAndBadEntries()
    {
        TempHome home;
        const PortTable table(home.program->optionsFile());
        // With 1, 2 and 4 taken, a gets 3. b then also skips 3, which a now holds, and gets 5.
        QCOMPARE(table.assign(QStringLiteral("/dev/serial/by-id/a"), {1, 2, 4}), 3);
        QCOMPARE(table.assign(QStringLiteral("/dev/serial/by-id/b"), {1, 2, 4}), 5);
        QCOMPARE(table.assign(QStringLiteral("relative/path"), {}), 0);
        // A 301-character path is refused.
        QCOMPARE(table.assign(QStringLiteral("/") + QString(300, QLatin1Char('x')), {}), 0);
        QFile options(home.program->optionsFile());
        QVERIFY(options.open(QIODevice::Append));
        // These lines are written straight into the options file. Entries with number 0, number
        // 300, a non-number key and a relative target are dropped on reading, while the lowercase
        // com7 key is kept.
        options.write("COM0=/dev/zero\nCOM300=/dev/null\nCOMx=/dev/null\nCOM6=not-a-path\ncom7=/dev/ttyUSB3\n");
        options.close();
        const QMap<int, QString> expected{{3, QStringLiteral("/dev/serial/by-id/a")},
                                          {5, QStringLiteral("/dev/serial/by-id/b")},
                                          {7, QStringLiteral("/dev/ttyUSB3")}};
        // The table was built before the append, yet entries() includes the appended com7, so it
        // reflects the file as it is when called.
        QCOMPARE(table.entries(), expected);
        QCOMPARE(table.numberOf(QStringLiteral("/dev/ttyUSB3")), 7);
        // A device with no entry has number 0.
        QCOMPARE(table.numberOf(QStringLiteral("/dev/ttyUSB4")), 0);
    }

    // A site set to an adapter by its by-id name reaches the unit through the table.
    void aSiteConnectsThroughThePortTable()
    {
        TempHome home;
        SimProcess sim;
        QVERIFY2(sim.start({QStringLiteral("--tick"), QStringLiteral("0"), QStringLiteral("--quiet")}),
                 qPrintable(sim.output()));
        FakeDevices dev;
        const QString byId = dev.link(QStringLiteral("serial/by-id/usb-Test_Adapter_0001-if00-port0"),
                                      sim.devicePath());
        const PortList list(*home.program, dev.inventory());
        // Neither the map nor the table holds a number in this fresh home, so the first free
        // number, 1, goes to the adapter.
        const int port = list.choose(labelFor(list.labels(), byId));
        QCOMPARE(port, 1);

        Site site(*home.program, 0);
        connectToSim(home, site, port);
        QVERIFY2(site.Connect(), qPrintable(home.dialogs.lastText()));
        // The open link reports the by-id name as its device name, not the resolved path.
        QCOMPARE(site.serialLink().deviceName(), byId);
        site.Disconnect();
    }

    // A web-server site never needs a serial port (a serial one asks for it: tst_site_connection).
    void aWebSiteNeedsNoPort()
    {
        TempHome home;
        Site site(*home.program, 0);
        connectToSim(home, site, 0);
        // The spy is set up before Connect so that any request for a port would be counted.
        QSignalSpy asked(&site, &Site::configurePortRequested);
        home.program->siteData(0).record.ConnType = Site::ConnWebServer;
        home.program->siteData(0).record.INET.HostAddress = QStringLiteral("127.0.0.1");
        home.program->siteData(0).record.INET.PortNum = 9; // nothing listens: the try itself is what counts
        // The result is ignored; only whether configurePortRequested was emitted matters.
        site.Connect();
        QCOMPARE(asked.count(), 0);
    }

    // As the machine has them: an adapter's by-id name and its tty name in /dev, the line held
    // by one program and refused to another with the holder's name.
    void realDevicesInDev()
    {
        // Making names in the real /dev needs root. The slot also skips when either name already
        // exists, since it must not touch names it did not make.
        if (geteuid() != 0)
            QSKIP("names in /dev can be made by root only");
        const QString byId = QStringLiteral("/dev/serial/by-id/usb-Test_Adapter_0001-if00-port0");
        const QString ttyUsb = QStringLiteral("/dev/ttyUSB7");
        if (QFileInfo(byId).isSymLink() || QFileInfo(ttyUsb).exists() || QFileInfo(ttyUsb).isSymLink())
            QSKIP("the test's device names are in use on this machine");
        TempHome home;
        SimProcess sim;
        QVERIFY2(sim.start({QStringLiteral("--tick"), QStringLiteral("0"), QStringLiteral("--quiet")}),
                 qPrintable(sim.output()));
        DevLinks links;
        QVERIFY(links.add(byId, sim.devicePath()));
        QVERIFY(links.add(ttyUsb, sim.devicePath()));
        // The resolved device is what both the ports listing and the busy error name.
        const QString device = SerialPortInventory::resolved(sim.devicePath());

        const CtlRun ports = runKorvoctl({QStringLiteral("--home"), home.path(), QStringLiteral("ports")});
        QCOMPARE(ports.status, 0);
        // Each device gets one line: its by-id name, the resolved path, and empty description,
        // manufacturer and serial fields.
        const QString line = QStringLiteral("- %1 -> %2 description=\"\" manufacturer=\"\" serial=\"\"")
                                 .arg(byId, device);
        QVERIFY2(ports.out.split(QLatin1Char('\n')).contains(line), qPrintable(ports.out));
        // The ttyUSB7 link leads to the same device, so it must add no line.
        QVERIFY2(!ports.out.contains(ttyUsb), "one line per device");

        // Built on the machine's real device folder this time.
        const PortList list(*home.program);
        const QString label = labelFor(list.labels(), byId);
        QVERIFY(!label.isEmpty());
        const int port = list.choose(label);
        QVERIFY(port > 0);
        Site site(*home.program, 0);
        connectToSim(home, site, port);
        QVERIFY2(site.Connect(), qPrintable(home.dialogs.lastText()));

        const QStringList ping{QStringLiteral("--device"), ttyUsb, QStringLiteral("--code"), QStringLiteral("40617395"),
                               QStringLiteral("ping")};
        // While the connected site holds the line, korvoctl exits with 1 and names this test
        // process and its pid as the holder.
        const CtlRun refused = runKorvoctl(ping);
        QCOMPARE(refused.status, 1);
        QCOMPARE(refused.err.trimmed(),
                 QStringLiteral("korvoctl: cannot open %1: Device or resource busy; held by test_site (pid %2)")
                     .arg(device)
                     .arg(QCoreApplication::applicationPid()));
        site.Disconnect();
        // Once the site disconnects the same ping succeeds, and choosing the label again gives the
        // same number.
        const CtlRun answered = runKorvoctl(ping);
        QVERIFY2(answered.status == 0, qPrintable(answered.err));
        QCOMPARE(PortList(*home.program).choose(label), port);
    }

    // A user outside the device's group is told the reason and the remedy.
    void permissionDeniedNamesTheGroup()
    {
        const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"));
        if (geteuid() != 0 || runuser.isEmpty())
            QSKIP("needs root and runuser to try the line as another user");
        PtyPeer peer;
        // Only the owner may read and write the pty, so user nobody is refused.
        QVERIFY(QFile::setPermissions(peer.slavePath(), QFile::ReadOwner | QFile::WriteOwner));
        QTemporaryDir home;
        // 0x7777 sets every read, write and execute flag for owner, user, group and others, so
        // nobody can use the home folder.
        QVERIFY(QFile::setPermissions(home.path(), QFileDevice::Permissions(0x7777)));
        QProcess ctl;
        // Runs the korvoctl named by the KORVOCTL environment variable as user nobody, with a ping
        // at the pty.
        ctl.start(runuser,
                  {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                   qEnvironmentVariable("KORVOCTL"), QStringLiteral("--home"), home.path(), QStringLiteral("--device"),
                   peer.slavePath(), QStringLiteral("--code"), QStringLiteral("40617395"), QStringLiteral("ping")});
        QVERIFY(ctl.waitForFinished(60000));
        QCOMPARE(ctl.exitCode(), 1);
        // The error names the device and gives the dialout group as the remedy.
        QCOMPARE(QString::fromLocal8Bit(ctl.readAllStandardError()).trimmed(),
                 QStringLiteral("korvoctl: cannot open %1: Permission denied; add the user to the dialout group (sudo "
                                "usermod -aG dialout $USER) and log in again")
                     .arg(peer.slavePath()));
    }
};

KORVO_TEST(TestPortChoices)
#include "tst_portchoices.moc"
