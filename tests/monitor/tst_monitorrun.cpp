#include "CtlRun.h"
#include "LocalPort.h"
#include "MonitorHome.h"
#include "MonitorRun.h"
#include "RealMailServer.h"
#include "Site.h"
#include "SimProcess.h"
#include "TestRegistry.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int Patience = 60000;
const QString Phone = QStringLiteral("5550100");

// The status line of one site, as --status prints it; empty when it is not there.
QString statusOf(const QString &home, const QString &label)
{
    const MonitorRun run = MonitorRun::of({QStringLiteral("--home"), home, QStringLiteral("--status")});
    for (const QString &line : run.out.split(QLatin1Char('\n')))
        if (line.startsWith(label + QStringLiteral(": ")))
            return line;
    return {};
}

// Asks `holds` until it is true or `ms` of real time have passed, the event loop running between
// asks. (QTRY counts its steps, not the time: an ask that runs a program would stretch it.)
bool eventually(const std::function<bool()> &holds, int ms = Patience)
{
    QElapsedTimer timer;
    timer.start();
    while (!holds()) {
        if (timer.elapsed() > ms)
            return false;
        QTest::qWait(200);
    }
    return true;
}

// A long subject travels folded: it is compared as a mail reader decodes it.
bool mailWithSubject(const RealMailServer &server, const QByteArray &subject)
{
    for (int i = 0; i < server.messages().size(); ++i)
        if (server.decoded(i).value(QStringLiteral("subject")).toString().startsWith(QString::fromUtf8(subject)))
            return true;
    return false;
}

} // namespace

// The monitor with a workspace of three units (serial line, dial-up modem, web server) and a
// real mail server: an enabled script runs, a critical alarm is mailed, a pulled line is mailed and connected again
// once it is back, the data log and the history hold the readings, --status tells the truth
// at each step, a second monitor is refused, and SIGTERM ends it cleanly with the workspace
// and the site files as they were.
class MonitorRunTest : public QObject
{
    Q_OBJECT

private slots:
    void watchesThreeUnitsThroughFaultsAndStopsCleanly()
    {
        RealMailServer server(RealMailServer::Tls::None);
        QVERIFY(server.ready());
        MonitorHome m;
        QVERIFY(m.usersWritten);
        const quint16 webPort = unusedLocalPort();
        SimProcess serial;
        SimProcess modem;
        SimProcess web;
        const QStringList still{QStringLiteral("--tick"), QStringLiteral("0"), QStringLiteral("--quiet")};
        QVERIFY(serial.start(QStringList{"--home", m.path(), "--port", "1"} + still));
        QVERIFY(modem.start(QStringList{"--home", m.path(), "--port", "2", "--modem", "--phone", Phone, "--dial-ms", "300"}
                            + still));
        QVERIFY(web.start(QStringList{"--http", QString::number(webPort), "--web-delay", "50"} + still));

        SiteData &s = m.addSite(QStringLiteral("Serial Unit"));
        s.record.Ser.PortNum = 1;
        s.record.Logs.SWLogFile = m.path() + QStringLiteral("data/serial-unit.html");
        s.seeprom.MeterLabels[2] = QStringLiteral("Tank Level");
        MonitorHome::mailTo(s, server.port(), 2, QStringLiteral("ops@example.com"), QStringLiteral("duty@example.com"));
        SiteData &d = m.addSite(QStringLiteral("Modem Unit"));
        d.record.ConnType = Site::ConnModem;
        d.record.Ser.PortNum = 2;
        d.record.Mdm.PortNum = 2;
        d.record.Mdm.PhoneNum = Phone;
        SiteData &w = m.addSite(QStringLiteral("Reservoir"));
        w.record.ConnType = Site::ConnWebServer;
        w.record.Ser.PortNum = 3;
        w.record.INET.HostAddress = QStringLiteral("127.0.0.1");
        w.record.INET.PortNum = webPort;
        QVERIFY(m.saveSites());
        // An enabled script of the workspace runs every five seconds.
        QDir().mkpath(m.path() + QStringLiteral("scripts"));
        QFile script(m.path() + QStringLiteral("scripts/round.vbs"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(
            "If Reservoir.IsConnected() Then PrintMessage \"Round: reservoir at \" & Reservoir.Meter_GetValue(1)\r\n"
            "If IsConnected() Then Relay_OperateRaise 2, 100\r\n");
        script.close();
        QFile workspace(m.workspace());
        QVERIFY(workspace.open(QIODevice::Append));
        workspace.write("[Scripts]\r\n#=1\r\n1Script=" + script.fileName().toUtf8() + "|1|5\r\n");
        workspace.close();
        const QMap<QString, QByteArray> before = m.files();

        QProcess monitor;
        monitor.setProcessChannelMode(QProcess::SeparateChannels);
        monitor.start(MonitorHome::monitorProgram(), m.arguments({QStringLiteral("--retry-seconds"), QStringLiteral("2")}));
        QVERIFY(monitor.waitForStarted());
        QString log;
        connect(&monitor, &QProcess::readyReadStandardError, this,
                [&] { log += QString::fromUtf8(monitor.readAllStandardError()); });

        for (const QString &label : {QStringLiteral("Serial Unit"), QStringLiteral("Modem Unit"), QStringLiteral("Reservoir")})
            QVERIFY2(eventually([&] { return statusOf(m.path(), label).contains(QStringLiteral(": connected since ")); }), qPrintable(log.right(2000)));
        QVERIFY2(eventually([&] { return !statusOf(m.path(), QStringLiteral("Reservoir")).contains(QStringLiteral("last poll never")); }), qPrintable(log.right(2000)));

        QVERIFY2(eventually([&] { return log.contains(QStringLiteral("Round: reservoir at ")); }), qPrintable(log.right(2000)));

        // The desktop program's lock is held: a second monitor on the same home is refused.
        const MonitorRun second = MonitorRun::of(m.arguments());
        QCOMPARE(second.status, 1);
        QVERIFY2(second.err.contains(QStringLiteral("already running")), qPrintable(second.err));

        // korvoctl on a line the monitor holds is told who holds it.
        QTemporaryDir ctlHome;
        const CtlRun held = runKorvoctl({QStringLiteral("--home"), ctlHome.path(), QStringLiteral("--device"),
                                         m.path() + QStringLiteral("data/ports/COM1"), QStringLiteral("--code"),
                                         QStringLiteral("40617395"), QStringLiteral("ping")});
        QCOMPARE(held.status, 1);
        QVERIFY2(held.err.contains(QStringLiteral("Device or resource busy; held by korvo-monitor (pid %1)")
                                       .arg(monitor.processId())),
                 qPrintable(held.err));

        // A critical alarm is listed and mailed.
        QCOMPARE(serial.console(QStringLiteral("alarm 3 4")), QStringLiteral("ok"));
        QVERIFY2(eventually([&] { return mailWithSubject(server, "Site 'Serial Unit' triggered 'Meter High Critical Alarm' on channel 'Tank Level'"); }), qPrintable(log.right(2000)));
        QVERIFY2(eventually([&] { return statusOf(m.path(), QStringLiteral("Serial Unit"))
                                     .contains(QStringLiteral("alarms waiting 1; e-mails waiting 0, failed 0")); }), qPrintable(log.right(2000)));

        // The unit asks for a data-log entry.
        QCOMPARE(serial.console(QStringLiteral("lognow")), QStringLiteral("ok"));
        QVERIFY2(eventually([&] { return QFileInfo(s.record.Logs.SWLogFile).size() > 0; }), qPrintable(log.right(2000)));

        // The line is pulled: the loss is mailed and shown, and the site is connected again once
        // the line is back.
        serial.console(QStringLiteral("unplug"));
        QVERIFY2(eventually([&] { return statusOf(m.path(), QStringLiteral("Serial Unit")).contains(QStringLiteral(": not connected since ")); }), qPrintable(log.right(2000)));
        QVERIFY2(eventually([&] { return mailWithSubject(server, "Site 'Serial Unit' Disconnected on "); }), qPrintable(log.right(2000)));
        QVERIFY(statusOf(m.path(), QStringLiteral("Modem Unit")).contains(QStringLiteral(": connected since ")));
        serial.console(QStringLiteral("replug"));
        QVERIFY2(eventually([&] { return statusOf(m.path(), QStringLiteral("Serial Unit")).contains(QStringLiteral(": connected since ")); }), qPrintable(log.right(2000)));
        // The line's loss is over; the unit's alarm still waits.
        QVERIFY2(eventually([&] { return statusOf(m.path(), QStringLiteral("Serial Unit")).contains(QStringLiteral("alarms waiting 1;")); }), qPrintable(log.right(2000)));

        // SIGTERM: a clean stop within a few seconds, the modem hung up, nothing of the workspace changed.
        QElapsedTimer stopping;
        stopping.start();
        monitor.terminate();
        QVERIFY(monitor.waitForFinished(15000));
        const qint64 stopMs = stopping.elapsed();
        QCOMPARE(monitor.exitStatus(), QProcess::NormalExit);
        QCOMPARE(monitor.exitCode(), 0);
        QVERIFY2(stopMs < 10000, qPrintable(QString::number(stopMs)));
        log += QString::fromUtf8(monitor.readAllStandardError());
        QVERIFY2(log.contains(QStringLiteral("Monitor: Stopped")), qPrintable(log));
        const QMap<QString, QByteArray> after = m.files();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));

        // Every line of the log carries its time.
        const QRegularExpression stamped(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\S"));
        for (const QString &line : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            QVERIFY2(stamped.match(line).hasMatch(), qPrintable(line));

        // --status now says the monitor has stopped.
        const MonitorRun stopped = MonitorRun::of({QStringLiteral("--home"), m.path(), QStringLiteral("--status")});
        QCOMPARE(stopped.status, 3);
        QVERIFY2(stopped.err.contains(QStringLiteral("not running")), qPrintable(stopped.err));
        QCOMPARE(stopped.out.count(QStringLiteral(": not connected since ")), 3);

        // The history holds readings of every unit.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("monitor history"));
            db.setDatabaseName(m.path() + QStringLiteral("data/history.sqlite"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT s.label, COUNT(*) FROM readings r JOIN sites s ON s.id = r.site GROUP BY s.label")));
            QMap<QString, int> readings;
            while (q.next())
                readings.insert(q.value(0).toString(), q.value(1).toInt());
            for (const QString &label : {QStringLiteral("Serial Unit"), QStringLiteral("Modem Unit"), QStringLiteral("Reservoir")})
                QVERIFY2(readings.value(label) >= 8, qPrintable(label));
            // The audit trail holds the monitor's login and what its script did to a unit.
            QVERIFY(
                q.exec(QStringLiteral("SELECT action || '|' || parameters || '|' || result FROM audit ORDER BY id")));
            QStringList audit;
            while (q.next())
                audit << q.value(0).toString();
            QVERIFY2(audit.value(0) == QStringLiteral("Login|korvo-monitor|accepted"),
                     qPrintable(audit.join(QLatin1Char('\n'))));
            QCOMPARE(audit.filter(QRegularExpression(QStringLiteral("^Site file load\\|.*\\|loaded$"))).size(), 3);
            QVERIFY2(audit.filter(QRegularExpression(
                                      QStringLiteral("^Relay pulse\\|channel 2 raise, held 0\\.\\d s\\|1 OK$")))
                             .size()
                         >= 1,
                     qPrintable(audit.join(QLatin1Char('\n'))));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("monitor history"));
    }
};

KORVO_TEST(MonitorRunTest)
#include "tst_monitorrun.moc"
