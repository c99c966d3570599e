/*
 * Runs a site's software log end to end against the simulator, on a clock the test moves a minute
 * at a time. LoggedSite sets up a site that logs channels 1 to 3 every 10 minutes. After start has
 * made the SoftwareLog and connected, run advances the clock and calls tick, so 60 ticks write six
 * entries, 10:10 to 11:00. The tests read back the written files, the delivered and
 * printResultChanged signals, the message log and a local mail server. They also read PDFs, turned
 * into images or text by the pdftoppm and pdftotext tools. Rendered images are saved beside the
 * test executable.
 */
#include "AlarmStack.h"
#include "LogDelivery.h"
#include "LogEntryText.h"
#include "LogTemplateSets.h"
#include "MessageLog.h"
#include "QtLogPrinter.h"
#include "RealMailServer.h"
#include "SMTPMailer.h"
#include "SiteData.h"
#include "SiteWithSim.h"
#include "SoftwareLog.h"
#include "TestRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocument>

namespace {

// Milliseconds to wait for mail to arrive or for pdftotext to finish.
constexpr int Patience = 20000;

QString picturePath(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

QStringList linesOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Lines end in CRLF; the empty piece after the final terminator is dropped so the size counts
    // lines. A file that cannot be opened gives no lines.
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A site on the simulator with a log of channels 1 to 3 every 10 minutes, the clock at 10:00 on
// Friday 1 March 2024.
struct LoggedSite
{
    explicit LoggedSite(LogTemplateSets::Set set, const QStringList &simOptions = {}) : s(simOptions)
    {
        s.record().Ser.UpInt = 100;
        // "Pump" starts every log file name and is the source of the site's message log rows.
        s.program().siteData(0).seeprom.SiteLabel = QStringLiteral("Pump");
        SiteLogs &logs = s.record().Logs;
        // Ends in .txt even for the HTML set; htmlLogMovesToItsHtmlName shows the log moving it.
        logs.SWLogFile = s.home.path() + QStringLiteral("Pump Software Log.txt");
        logs.SWLogInterval = 10;
        logs.SWLogFormat = LogTemplateSets::builtIn(set);
        // Every channel is cleared first so only the first three log, giving three meter and three
        // status columns.
        logs.SWChanLogEnable.fill(false);
        for (int c = 0; c < 3; ++c)
            logs.SWChanLogEnable[size_t(c)] = true;
        s.record().SWAppendMarkers = true;
        s.home.clock.set(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    }

    bool start(SMTPMailer *mailer = nullptr, LogPrinter *printer = nullptr)
    {
        // When the simulator did not start, callers print its output.
        if (!s.started)
            return false;
        log = new SoftwareLog(s.program(), *s.site, mailer, printer);
        return s.site->Connect();
    }

    // Minute ticks of the log timer, the clock a minute on each time.
    void run(int minutes)
    {
        for (int m = 0; m < minutes; ++m) {
            // The clock moves before the tick, so the first tick sees 10:01 and the tenth 10:10.
            s.home.clock.advanceSeconds(60);
            log->tick();
        }
    }

    SiteWithSim s;
    SoftwareLog *log = nullptr;
};

} // namespace

// A site's software log over simulated time against the simulator: its entries in each template
// set, its delivery by e-mail and printer, and its archive.
class SoftwareLogTest : public QObject
{
    Q_OBJECT

private slots:
    void logsAnHourInEachTemplateSet_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("firstEntry");
        QTest::addColumn<QString>("lastCell");
        QTest::addColumn<int>("linesPerEntry");
        // Plain entries take two lines, CSV and HTML one each; only HTML goes to a .html file.
        QTest::newRow("plain") << int(LogTemplateSets::VQDefault) << "Pump Software Log.txt"
                               << "Pump 03/01/24 10:10:00" << "Status 3: OFF} " << 2;
        QTest::newRow("CSV") << int(LogTemplateSets::CSV) << "Pump Software Log.txt"
                             << "Pump,03/01/24 10:10:00,Meter 1," << ",Status 3,OFF," << 1;
        QTest::newRow("HTML") << int(LogTemplateSets::HTML) << "Pump Software Log.html"
                              << "<tr><td>03/01/24 10:10:00</td><td>" << "</td><td>OFF</td></tr>" << 1;
    }
    void logsAnHourInEachTemplateSet()
    {
        QFETCH(int, set);
        QFETCH(QString, file);
        QFETCH(QString, firstEntry);
        QFETCH(QString, lastCell);
        QFETCH(int, linesPerEntry);
        LoggedSite site{LogTemplateSets::Set(set)};
        QVERIFY2(site.start(), qPrintable(site.s.sim.output()));
        QVERIFY(site.log->timerActive());
        site.run(60);
        const QString path = site.s.home.path() + file;
        QCOMPARE(site.s.record().Logs.SWLogFile, path);
        QStringList lines = linesOf(path);
        // The header is taken off so the entry count matches the other sets.
        if (set == LogTemplateSets::HTML) {
            // The header names the columns of the logged channels, no more and no fewer.
            const QString header = lines.takeFirst();
            QVERIFY(header.startsWith(QLatin1String("<html><head><meta http-equiv=\"refresh\" content=\"60\">")));
            QVERIFY2(header.endsWith(QLatin1String("<td>Date/Time</td><td>Meter 1</td><td>Status 1</td><td>Meter 2</td>"
                                                   "<td>Status 2</td><td>Meter 3</td><td>Status 3</td></tr>")),
                     qPrintable(header));
            // One date cell plus a meter and a status cell for each of three channels.
            QCOMPARE(lines.at(0).count(QLatin1String("<td>")), 1 + 3 * 2);
        }
        QCOMPARE(lines.size(), 6 * linesPerEntry);
        const QString first = lines.mid(0, linesPerEntry).join(QStringLiteral("\r\n"));
        QVERIFY2(first.startsWith(firstEntry), qPrintable(first));
        QVERIFY2(first.endsWith(lastCell), qPrintable(first));
        // The sixth entry carries the time of the 60th tick.
        QVERIFY(lines.at(5 * linesPerEntry).contains(QLatin1String("03/01/24 11:00:00")));

        // "Log Now" writes at once and starts the count again.
        emit site.s.site->logNowRequested();
        // Log Now appends one entry; the HTML header taken off earlier is counted back.
        QCOMPARE(linesOf(path).size(), lines.size() + (set == LogTemplateSets::HTML ? 1 : 0) + linesPerEntry);
        QCOMPARE(site.log->minuteCounter(), 0);

        site.s.site->Disconnect();
        QVERIFY(!site.log->timerActive());
        if (set == LogTemplateSets::HTML) {
            QTextDocument page;
            // The page is rendered 900 pixels wide and 10 pixels taller than its content, on
            // white.
            page.setHtml(linesOf(path).join(QString()));
            page.setTextWidth(900);
            QImage picture(900, int(page.size().height()) + 10, QImage::Format_RGB32);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            page.drawContents(&painter);
            painter.end();
            QVERIFY(picture.save(picturePath(QStringLiteral("html-log.png"))));
        }
    }

    // A meter's critical alarm shades its HTML cell red with the marker; a status warning shades
    // yellow; a CSV log carries the marker alone.
    void alarmsAreShadedAndMarked()
    {
        LoggedSite site{LogTemplateSets::HTML};
        // Channel indices count from 0: 1 is the second meter.
        site.s.record().MeterFormat[1] = QStringLiteral("0.0");
        site.s.record().Logs.SWLogAlarmSymbol[1] = QStringLiteral("!!");
        site.s.site->poller().setActiveAlarms(0, ActiveAlarms::fromBitmaps(QByteArray("\x02\x00\x00\x04", 4)));
        const LogEntryText text(*site.s.site, site.s.home.clock.now());
        // The value keeps its "0.0" format with "!!" inside the red div; that channel's status has
        // no alarm and stays plain.
        QCOMPARE(text.ProcReplacements(QStringLiteral("%mtrvalue|%statvalue"), 1),
                 QStringLiteral("<div style=\"background-color: Red\">0.0!!</div>|OFF"));
        // The third status shows "#", a symbol this test does not set, shaded yellow.
        QCOMPARE(text.ProcReplacements(QStringLiteral("%statname=%statvalue"), 2),
                 QStringLiteral("Status 3=<div style=\"background-color: Yellow\">OFF#</div>"));

        // A new LogEntryText is built after each setting change; with CSV the marker comes without
        // HTML.
        site.s.record().Logs.SWLogFormat = LogTemplateSets::builtIn(LogTemplateSets::CSV);
        QCOMPARE(LogEntryText(*site.s.site, site.s.home.clock.now()).ProcReplacements(QStringLiteral("%mtrvalue"), 1),
                 QStringLiteral("0.0!!"));
        // With markers off only the formatted value remains.
        site.s.record().SWAppendMarkers = false;
        QCOMPARE(LogEntryText(*site.s.site, site.s.home.clock.now()).ProcReplacements(QStringLiteral("%mtrvalue"), 1),
                 QStringLiteral("0.0"));
    }

    // An HTML log under another name moves to its .html name; when that file exists already the
    // operator chooses: Yes starts it afresh with its header, No appends to it.
    void htmlLogMovesToItsHtmlName()
    {
        // Once answering Yes to the question, once No.
        for (const bool replace : {true, false}) {
            LoggedSite site{LogTemplateSets::HTML};
            QVERIFY2(site.start(), qPrintable(site.s.sim.output()));
            const QString html = site.s.home.path() + QStringLiteral("Pump Software Log.html");
            QFile old(site.s.record().Logs.SWLogFile);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // None of this old content reaches the .html file, which ends with two lines either
            // way.
            old.write("entries of before\r\n");
            old.close();
            QFile existing(html);
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("older html\r\n");
            existing.close();
            // Queued before the ticks so the question asked during them finds its answer.
            site.s.home.dialogs.answerNext(replace);
            // Ten ticks make one entry, at 10:10.
            site.run(10);
            QCOMPARE(site.s.record().Logs.SWLogFile, html);
            QVERIFY(site.s.home.dialogs.lastText().startsWith(QLatin1String("File extension does not match")));
            const QStringList lines = linesOf(html);
            QCOMPARE(lines.size(), 2);
            // Yes gives the header then the entry; No keeps the earlier line with the entry after
            // it.
            QCOMPARE(lines.at(0).startsWith(QLatin1String("<html>")), replace);
            QCOMPARE(lines.at(0) == QLatin1String("older html"), !replace);
        }
    }

    // Daily e-mail and print at 11:00: one read, one e-mail to the server, one printed page, one
    // archive; the next entry starts a new file with its header.
    void deliversByEmailAndPrinterThenArchives()
    {
        // The log goes through the same session as alarms: a login, here without TLS by the site's leave.
        RealMailServer server(RealMailServer::Tls::None, nullptr, QStringLiteral("logs"), QStringLiteral("s3cret"));
        QVERIFY(server.ready());
        LoggedSite site(LogTemplateSets::HTML);
        SiteRecord &r = site.s.record();
        r.SMTPInfo.SMTPServer = QStringLiteral("127.0.0.1");
        r.SMTPInfo.SMTPPort = server.port();
        r.SMTPInfo.SendersEmail = QStringLiteral("korvo@example.com");
        // Option 4 with hour 11: daily at 11:00 for e-mail and, below, for print.
        r.Logs.SWAutoEmailOption = 4;
        r.Logs.SWAutoEmailDetails = {11, 0};
        r.Logs.SWAutoEmailEmailAddr = QStringLiteral("logs@example.com");
        // Non-ASCII characters, read back decoded from the server, check that the subject's
        // encoding survives.
        r.Logs.SWAutoEmailSubject = QStringLiteral("Pump log – Station Süd");
        r.SMTPInfo.ReqAuth = true;
        // The record holds the login base64-encoded.
        r.SMTPInfo.AuthUN = QString::fromLatin1(QByteArray("logs").toBase64());
        r.SMTPInfo.AuthPW = QString::fromLatin1(QByteArray("s3cret").toBase64());
        r.SMTPInfo.AuthWithoutTls = true;
        r.Logs.SWAutoPrintOption = 4;
        r.Logs.SWAutoPrintDetails = {11, 0};
        // The mailer uses the program's clock, the one the test advances.
        SMTPMailer mailer(site.s.program().clock());
        QStringList feedback;
        connect(&mailer, &SMTPMailer::Feedback, this,
                [&](OutgoingMail::Purpose purpose, const QString &text, qint16 code) {
                    // Only log mail feedback is kept, as "code text", to print if the mail never
                    // arrives.
                    if (purpose == OutgoingMail::Purpose::Log)
                        feedback << QStringLiteral("%1 %2").arg(code).arg(text);
                });
        r.Logs.SWAutoPrintTarget = SiteLogs::PdfFile;
        QtLogPrinter printer;
        QVERIFY2(site.start(&mailer, &printer), qPrintable(site.s.sim.output()));
        QSignalSpy delivered(site.log, &SoftwareLog::delivered);
        const QString pdf = site.log->pdfFolder() + QStringLiteral("Pump Software Log 2024-03-01 1100.pdf");

        // 59 ticks reach 10:59, one short of the daily hour.
        site.run(59);
        QCOMPARE(delivered.count(), 0);
        site.run(1); // 11:00
        QCOMPARE(delivered.count(), 1);
        // Both flags are true when e-mail and print succeed; the third argument is the archive's
        // path.
        QCOMPARE(delivered.at(0).at(0).toBool(), true);
        QCOMPARE(delivered.at(0).at(1).toBool(), true);
        const QString archive = site.s.home.path() + QStringLiteral("Pump Software Log Archived Software Log 03012024 1100.html");
        QCOMPARE(delivered.at(0).at(2).toString(), archive);
        // Header plus six entries: the 11:00 entry is written before the log is delivered and
        // archived.
        QCOMPARE(linesOf(archive).size(), 1 + 6);
        // Archiving takes the log file away, so the next entry starts a new one.
        QVERIFY(!QFile::exists(r.Logs.SWLogFile));

        // The mail goes out while the event loop runs; the log feedback is printed if it never
        // arrives.
        QTRY_VERIFY2_WITH_TIMEOUT(server.messages().size() == 1, qPrintable(feedback.join(QLatin1Char('|'))), Patience);
        const QByteArray mail = server.messages().at(0);
        QCOMPARE(server.decoded(0).value(QStringLiteral("subject")).toString(), r.Logs.SWAutoEmailSubject);
        QVERIFY(mail.contains("text/html"));
        QCOMPARE(server.recipients(0), QStringList{"logs@example.com"});
        // A log is long: its delivery reports the bytes still to go, as the message log shows.
        QVERIFY(!feedback.filter(QStringLiteral("Bytes Remaining")).isEmpty());

        QVERIFY(QFileInfo(pdf).size() > 0);
        const QString png = picturePath(QStringLiteral("printed-log"));
        // pdftoppm renders page 1 at 60 dpi; with -singlefile it appends ".png" to the name, as
        // the check below expects.
        QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                                 QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                                 QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, png}),
                 0);
        QVERIFY(!QImage(png + QStringLiteral(".png")).isNull());

        // Not again that day; the next entry begins a new file with its Log Header.
        site.run(60);
        // The ticks reach 12:00 and give no second delivery that day.
        QCOMPARE(delivered.count(), 1);
        const QStringList fresh = linesOf(r.Logs.SWLogFile);
        // The new file holds its header and the entries 11:10 to 12:00.
        QCOMPARE(fresh.size(), 1 + 6);
        QVERIFY(fresh.at(0).startsWith(QLatin1String("<html>")));
    }

    // A unit with an expansion chassis logs 16 channels, also under a Log Header an earlier
    // version wrote for 8. Every hourly delivery to a PDF file makes a new file named by site and
    // time, never over an earlier one, and its text names every channel the log carries.
    void pdfDeliveryNamesEveryChannel()
    {
        // One expansion brings the channel count to 16.
        LoggedSite site(LogTemplateSets::HTML, {QStringLiteral("--expansions"), QStringLiteral("1")});
        SiteRecord &r = site.s.record();
        r.Logs.SWChanLogEnable.fill(true);
        // Hourly from the connection at 10:00: deliveries at 11:00 and 12:00.
        r.Logs.SWAutoPrintOption = LogDelivery::EveryHour;
        r.Logs.SWAutoPrintTarget = SiteLogs::PdfFile;
        // Index 9 is channel 10; its '<' and '>' must come through the HTML as text.
        site.s.program().siteData(0).seeprom.MeterLabels[9] = QStringLiteral("Fwd <Pwr>");
        // The Log Header as earlier versions made it for a unit without expansion: 8 channels.
        QString earlierHeader = QStringLiteral(
            "<html><head><meta http-equiv=\"refresh\" content=\"60\"><style type=\"text/css\">body{font-family: "
            "arial;}td {white-space: nowrap;}</style></head><body><span style=\"font-size: large\">%sitename</span><br "
            "/><tr><table border=1><b><td>Date/Time</td>");
        for (int c = 1; c <= 8; ++c)
            earlierHeader += QStringLiteral("<td>Meter %1</td><td>Status %1</b></td>").arg(c);
        r.Logs.SWLogFormat[SiteLogs::LogHeader] = earlierHeader + QStringLiteral("</tr>");
        QtLogPrinter printer;
        QVERIFY2(site.start(nullptr, &printer), qPrintable(site.s.sim.output()));
        // Waits for the site to report the expansion so entries are built for 16 channels.
        QVERIFY(site.s.waitFor([&] { return site.s.site->CurExpanNum() == 1; }));
        QSignalSpy delivered(site.log, &SoftwareLog::delivered);
        const QString folder = site.log->pdfFolder();
        // A file already holding the 12:00 name.
        const QString taken = folder + QStringLiteral("Pump Software Log 2024-03-01 1200.pdf");
        QVERIFY(QDir().mkpath(folder));
        QFile earlier(taken);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier file");
        earlier.close();

        site.run(120); // deliveries at 11:00 and 12:00
        QCOMPARE(delivered.count(), 2);
        QVERIFY(delivered.at(0).at(0).toBool());
        QVERIFY(delivered.at(1).at(0).toBool());
        // The 12:00 delivery takes " (1)" and the earlier file keeps its bytes.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 QStringList({"Pump Software Log 2024-03-01 1100.pdf", "Pump Software Log 2024-03-01 1200 (1).pdf",
                              "Pump Software Log 2024-03-01 1200.pdf"}));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("an earlier file"));

        // The log's header has a cell for each cell of an entry.
        const QStringList lines = linesOf(delivered.at(0).at(2).toString());
        QCOMPARE(lines.size(), 1 + 6);
        // The 8-channel header has given way to one of 33 cells, matching each entry.
        QCOMPARE(lines.at(0).count(QLatin1String("<td>")), 1 + 16 * 2);
        QCOMPARE(lines.at(1).count(QLatin1String("<td>")), 1 + 16 * 2);

        QProcess pdftotext;
        // -layout keeps columns in place; "-" sends the text to standard output.
        pdftotext.start(QStringLiteral("pdftotext"),
                        {QStringLiteral("-layout"), folder + QStringLiteral("Pump Software Log 2024-03-01 1100.pdf"),
                         QStringLiteral("-")});
        QVERIFY2(pdftotext.waitForFinished(Patience), "pdftotext did not finish");
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        for (int c = 1; c <= 16; ++c) {
            // escape makes the label literal, and (?!\d) stops "Meter 1" being found only inside
            // "Meter 10".
            const QString meter = c == 10 ? QStringLiteral("Fwd <Pwr>") : QStringLiteral("Meter %1").arg(c);
            for (const QString &name : {meter, QStringLiteral("Status %1").arg(c)})
                QVERIFY2(
                    text.contains(QRegularExpression(QRegularExpression::escape(name) + QStringLiteral("(?!\\d)"))),
                    qPrintable(name + QStringLiteral(" missing in:\n") + text));
        }
        QVERIFY2(text.contains(QLatin1String("03/01/24 11:00:00")), qPrintable(text));
        // The last print result is the 12:00 one, its time before the saved path.
        QVERIFY(
            site.log->lastPrintResult().startsWith(QStringLiteral("03/01/24 12:00: Software log saved as ") + folder));
    }

    // A print that fails is told in the message log under the site's name and kept as the last
    // result; the log is archived all the same.
    void failedPrintIsTold_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("withPrinter");
        QTest::addColumn<QString>("told");
        QTest::newRow("no printer") << int(SiteLogs::DefaultPrinter) << false
                                    << "Printing the software log failed: no printer";
        QTest::newRow("PDF folder blocked by a file")
            << int(SiteLogs::PdfFile) << true << "Saving the software log as PDF failed: the folder ";
    }
    void failedPrintIsTold()
    {
        QFETCH(int, target);
        QFETCH(bool, withPrinter);
        QFETCH(QString, told);
        LoggedSite site(LogTemplateSets::CSV);
        site.s.record().Logs.SWAutoPrintOption = LogDelivery::EveryHour;
        site.s.record().Logs.SWAutoPrintTarget = quint8(target);
        // A file named "printed logs" in the data directory, which is made first so the file can
        // be created.
        QFile blocker(site.s.program().dataDirectory() + QStringLiteral("printed logs"));
        QVERIFY(QDir().mkpath(site.s.program().dataDirectory()));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QtLogPrinter printer;
        QVERIFY2(site.start(nullptr, withPrinter ? &printer : nullptr), qPrintable(site.s.sim.output()));
        QSignalSpy results(site.log, &SoftwareLog::printResultChanged);
        QSignalSpy delivered(site.log, &SoftwareLog::delivered);

        // Hourly from 10:00: one delivery at 11:00.
        site.run(60);
        QCOMPARE(delivered.count(), 1);
        // The first flag is false when the print fails, yet an archive path still comes.
        QCOMPARE(delivered.at(0).at(0).toBool(), false);
        QVERIFY(!delivered.at(0).at(2).toString().isEmpty());
        const auto &rows = site.s.program().messageLog().rows();
        // The row's source is the site label and its message begins with the expected text.
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const MessageLog::Row &r) {
            return r.source == QLatin1String("Pump") && r.message.startsWith(told);
        });
        QVERIFY2(row != rows.end(), qPrintable(told));
        QCOMPARE(results.count(), 1);
        // The last result repeats that message after the delivery time.
        QCOMPARE(results.at(0).at(0).toString(), QStringLiteral("03/01/24 11:00: ") + row->message);
    }
};

KORVO_TEST(SoftwareLogTest)
#include "tst_softwarelog.moc"
