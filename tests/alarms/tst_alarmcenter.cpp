/*
 * Tests the alarm list against a simulated unit and against mail servers. Each test raises alarms
 * through the simulator's console or hands them straight to the center, then checks the queue, its
 * rows, the recorded sounds, the windows, the message log and what the server received. The
 * helpers in the anonymous namespace stand in for the sites window (OneSite, SitesInPlaces) and
 * for sound output (RecordingPlayer), and SoundedCenter wires them to a center. Mail, unit replies
 * and retries all run on the event loop, hence the QTRY waits bounded by Patience.
 */
#include "AccessLevels.h"
#include "AlarmCenter.h"
#include "AlarmKinds.h"
#include "AlarmMailTracker.h"
#include "AlarmSounds.h"
#include "AlarmViewer.h"
#include "AlarmWindows.h"
#include "RealMailServer.h"
#include "SMTPMailer.h"
#include "ScriptedSmtpServer.h"
#include "SiteData.h"
#include "SiteWithSim.h"
#include "TestRegistry.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// This is an upper bound in milliseconds for each QTRY wait; a check returns as soon as its
// condition holds.
constexpr int Patience = 20000;

// One site, selected, as the sites window would offer it.
class OneSite : public AlarmSites
{
public:
    explicit OneSite(Site &site) : m_site(site) {}
    // Any other id resolves to no site.
    Site *alarmSite(SiteId id) const override { return id == m_site.id() ? &m_site : nullptr; }
    Site *currentSite() const override { return &m_site; }
    void focusMeterWindow(Site &, int) override {}
    // Counts requests so a test can check that one raised alarm asks for exactly one logging of
    // readings.
    void logReadings(Site &) override { ++logged; }
    int logged = 0;

private:
    Site &m_site;
};

class RecordingPlayer : public AlarmSoundPlayer
{
public:
    // Records the path and reports success without producing any sound.
    bool play(const QString &path) override
    {
        played << path;
        return true;
    }
    QStringList played;
};

// The program's alarm list for one site, its sounds recorded instead of played.
struct SoundedCenter
{
    // Members are built in declaration order, so the mailer exists before the center takes it.
    // player and sites are complete before the body hands their addresses to the center.
    SoundedCenter(Program &program, Site &site, const QString &soundFolder)
        : mailer(program.clock()), center(program, mailer), sites(site)
    {
        center.setSoundPlayer(&player);
        center.setSoundFolder(soundFolder);
        center.setSites(&sites);
    }

    SMTPMailer mailer;
    AlarmCenter center;
    RecordingPlayer player;
    OneSite sites;
};

// Sites of a sites window, numbered by their place: one that is removed takes its record with it
// and the sites after it move down one place.
class SitesInPlaces : public AlarmSites
{
public:
    SitesInPlaces(Program &program, AlarmCenter &center, int count) : m_program(program), m_center(center)
    {
        // The program's site tables are sized first, so each index filled below already has a row.
        m_program.resizeSiteTables(count);
        for (int i = 0; i < count; ++i) {
            m_program.setSiteDefaults(i);
            m_sites.push_back(std::make_unique<Site>(program, i));
            // Each site is attached to the center as soon as it exists.
            m_center.attachSite(*m_sites.back());
        }
        // The destructor clears this registration, so the center never keeps a pointer to this
        // object once it is gone.
        m_center.setSites(this);
    }
    ~SitesInPlaces() override { m_center.setSites(nullptr); }

    Site &at(int index) const { return *m_sites.at(size_t(index)); }
    void remove(int index)
    {
        // The id is read before the erase, because erase destroys the Site.
        const SiteId gone = at(index).id();
        m_sites.erase(m_sites.begin() + index);
        m_program.removeSiteData(index);
        // The sites after the removed one are renumbered. Removing place 0 of three moves the
        // former places 1 and 2 to 0 and 1.
        for (int i = index; i < int(m_sites.size()); ++i)
            at(i).setSiteIndex(i);
        // The center hears of the removal only after the renumbering, and is given the removed
        // site's id.
        m_center.siteRemoved(gone);
    }

    Site *alarmSite(SiteId id) const override
    {
        for (const auto &site : m_sites) {
            if (site->id() == id)
                return site.get();
        }
        return nullptr;
    }
    // The first site counts as the selected one; there is none when the list is empty.
    Site *currentSite() const override { return m_sites.empty() ? nullptr : m_sites.front().get(); }
    void focusMeterWindow(Site &, int) override {}
    void logReadings(Site &) override {}

private:
    Program &m_program;
    AlarmCenter &m_center;
    std::vector<std::unique_ptr<Site>> m_sites;
};

QString picturePath(const QString &name)
{
    // Pictures are saved next to the test executable.
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

QString slot(int master, int offset, int eventCode)
{
    // Joins the three numbers with the record's separator; slot(0, 0, 0) gives 0, separator, 0,
    // separator, 0.
    return QStringLiteral("%1%2%3%4%5").arg(master).arg(SiteSMTPInfo::Separator).arg(offset).arg(SiteSMTPInfo::Separator).arg(eventCode);
}

} // namespace

// The program's alarm list with a simulated unit and a real mail server: an alarm raised on the
// unit is listed, sounded and mailed; the viewer acknowledges it; a lost line is mailed too.
class AlarmCenterTest : public QObject
{
    Q_OBJECT

private slots:
    // What the mailer says of messages other than alarms goes to the message log under the sender,
    // except a failure, which is the mailer's news.
    void otherMessagesFeedback_data()
    {
        using Purpose = OutgoingMail::Purpose;
        QTest::addColumn<Purpose>("purpose");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("text");
        // A nonzero code marks a failure, which goes under "EMAIL" no matter the purpose. A
        // success goes under the sender with a prefix for its purpose: "Message: " for a script,
        // "Sending log: " for a log.
        QTest::newRow("a script's message went out") << Purpose::Message << 0 << "Script"
                                                     << "Message: Email(s) sent";
        QTest::newRow("a script's message failed") << Purpose::Message << 1 << "EMAIL"
                                                   << "Message: Error: refused";
        QTest::newRow("a data log") << Purpose::Log << 0 << "Logs"
                                    << "Sending log: Email(s) sent";
    }

    void otherMessagesFeedback()
    {
        QFETCH(OutgoingMail::Purpose, purpose);
        QFETCH(int, code);
        QFETCH(QString, source);
        QFETCH(QString, text);
        TempHome home;
        SMTPMailer mailer(home.program->clock());
        AlarmCenter center(*home.program, mailer);
        // The signal is emitted by hand with no server. The log is read right after, so the center
        // must have written its row during the emit.
        emit mailer.Feedback(purpose, code == 0 ? QStringLiteral("Email(s) sent") : QStringLiteral("Error: refused"),
                             qint16(code));
        // Only the newest row is checked.
        const MessageLog::Row &row = home.program->messageLog().rows().back();
        QCOMPARE(row.source, source);
        QCOMPARE(row.message, text);
    }

    // A channel whose sound file is missing still sounds: the program's own chime, made in the data
    // folder as a WAV file; the missing file is said once, not at every alarm.
    void aMissingSoundFallsBackToTheProgramsOwn()
    {
        SiteWithSim s;
        QVERIFY2(s.started, qPrintable(s.sim.output()));
        // Channel 2's critical sound is switched on with a file the empty folder below lacks.
        s.record().AlarmAudio.MtrCritAudioEnab[2] = true;
        s.record().AlarmAudio.MtrCritAudioFile[2] = QStringLiteral("no-such-sound.wav");
        QTemporaryDir noSounds;
        SoundedCenter sounded(s.program(), *s.site, noSounds.path());
        AlarmCenter &center = sounded.center;
        const RecordingPlayer &player = sounded.player;

        // Playing twice shows the fallback sounds every time while the missing file is reported
        // only once.
        center.PlayAlarmAudio(s.site->id(), 2, AlarmKinds::MeterHighCritical);
        center.PlayAlarmAudio(s.site->id(), 2, AlarmKinds::MeterHighCritical);
        const QString own = s.program().dataDirectory() + QStringLiteral("sounds/ding.wav");
        QCOMPARE(player.played, (QStringList{own, own}));
        QFile wave(own);
        QVERIFY(wave.open(QIODevice::ReadOnly));
        const QByteArray bytes = wave.readAll();
        // Checks a WAVE header, with "WAVEfmt " at bytes 8 to 15, and a file larger than 20000
        // bytes.
        QVERIFY(bytes.startsWith("RIFF") && bytes.mid(8, 8) == "WAVEfmt " && bytes.size() > 20000);
        int said = 0;
        for (const auto &row : s.program().messageLog().rows())
            said += row.message.contains(QLatin1String("'no-such-sound.wav' was not found")) ? 1 : 0;
        QCOMPARE(said, 1);
    }

    void alarmIsListedSoundedMailedAndAcknowledged()
    {
        // A server that wants a login, reached without TLS by the site's leave.
        RealMailServer server(RealMailServer::Tls::None, nullptr, QStringLiteral("korvo"), QStringLiteral("pässword"));
        QVERIFY(server.ready());
        SiteWithSim s;
        QVERIFY2(s.started, qPrintable(s.sim.output()));
        s.record().Ser.UpInt = 100;
        s.program().siteData(0).seeprom.SiteLabel = QStringLiteral("Pump House");
        s.program().siteData(0).seeprom.MeterLabels[2] = QStringLiteral("Tank Level");
        SiteSMTPInfo &smtp = s.record().SMTPInfo;
        smtp.SMTPServer = QStringLiteral("127.0.0.1");
        smtp.SMTPPort = server.port();
        smtp.SendersEmail = QStringLiteral("korvo@example.com");
        smtp.SendersName = QStringLiteral("Korvo Süd");
        smtp.ReqAuth = true;
        // The login is stored Base64 as a site keeps it; the password is encoded from UTF-8 so its
        // non-ASCII letter reaches the server intact.
        smtp.AuthUN = QString::fromLatin1(QByteArray("korvo").toBase64());
        smtp.AuthPW = QString::fromLatin1(QStringLiteral("pässword").toUtf8().toBase64());
        smtp.AuthWithoutTls = true;
        // Recipient entry 0 is linked to channel 2 through the slot string, with offset 0.
        smtp.CombinedInfo[0] = SiteSMTPInfo::combine({"ops@example.com", "Ops", "Always"});
        smtp.ChanCombinedInfo[2][0] = slot(0, 0, 0);
        smtp.AdditionalMsg = QStringLiteral("Call the duty engineer.");
        s.record().DisconEnab = true;
        s.record().DisconEmail = QStringLiteral("duty@example.com");
        QTemporaryDir sounds;
        QFile(sounds.filePath(QStringLiteral("ding.wav"))).open(QIODevice::WriteOnly);
        SoundedCenter sounded(s.program(), *s.site, sounds.path());
        AlarmCenter &center = sounded.center;
        const RecordingPlayer &player = sounded.player;
        OneSite &sites = sounded.sites;
        center.attachSite(*s.site);
        AlarmWindows windows(s.program(), center, sites, [] { return 3; });

        QVERIFY(s.site->Connect());
        // The console's channel 3 shows up as channel index 2 in the key and the row label "0-2-4"
        // (site place, channel, kind 4), while the mail body still says "channel 3".
        QCOMPARE(s.sim.console(QStringLiteral("alarm 3 4")), QStringLiteral("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(center.queue().size(), 1, Patience);
        const AlarmEmailObj &e = center.queue().entries().at(0);
        QVERIFY(e.key() == (AlarmKey{s.site->id(), 2, 4}));
        QCOMPARE(center.rowLabel(center.rows().at(0)), QStringLiteral("0-2-4"));
        QCOMPARE(e.subject, QStringLiteral("Site 'Pump House' triggered 'Meter High Critical Alarm' on channel 'Tank Level'"));
        QCOMPARE(player.played, QStringList{sounds.filePath(QStringLiteral("ding.wav"))});
        QCOMPARE(sites.logged, 1);
        // The channel keeps the kind of its last trigger.
        QCOMPARE(int(s.site->channel(2).meterAlarmTrigger), 4);

        // The window lists it on top of the others.
        QVERIFY(windows.alarmWindow() && windows.alarmWindow()->isVisible());
        QVERIFY(windows.alarmWindow()->testAttribute(Qt::WA_WState_Visible));
        QVERIFY(windows.alarmWindow()->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(windows.alarmWindow()->list()->topLevelItemCount(), 1);
        QCOMPARE(windows.alarmWindow()->list()->topLevelItem(0)->text(0), QStringLiteral("0-2-4"));

        // No start delay and offset 0: mailed at once, and "sent" only once the server took it.
        QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 1, Patience);
        const QByteArray message = server.messages().at(0);
        QCOMPARE(server.decoded(0).value(QStringLiteral("subject")).toString(),
                 QStringLiteral("Site 'Pump House' triggered 'Meter High Critical Alarm' on channel 'Tank Level'"));
        QCOMPARE(server.decoded(0).value(QStringLiteral("from_name")).toString(), QStringLiteral("Korvo Süd"));
        QVERIFY(message.contains("Meter High Critical Alarm on channel 3 triggered at "));
        QVERIFY(message.contains("Call the duty engineer."));
        QVERIFY(message.contains("\nDate: ") && message.contains("\nMessage-ID: <"));
        QCOMPARE(server.recipients(0), QStringList{"ops@example.com"});
        // The status changes only after the server has taken the message, so it is waited for
        // rather than read at once.
        QTRY_COMPARE_WITH_TIMEOUT(center.rows().at(0).status, QStringLiteral("Email sent to ops@example.com [1 out of 1]"),
                                  Patience);
        QTRY_COMPARE_WITH_TIMEOUT(windows.alarmWindow()->list()->topLevelItem(0)->text(2),
                                  QStringLiteral("Email sent to ops@example.com [1 out of 1]"), Patience);
        QVERIFY(!center.dispatchActive());

        // The same alarm again: one entry, its count in the subject.
        QCOMPARE(s.sim.console(QStringLiteral("alarm 3 4")), QStringLiteral("ok"));
        // A repeat of the same key adds " [2]" to the subject instead of a second entry, and it
        // does not sound again.
        QTRY_COMPARE_WITH_TIMEOUT(center.rows().at(0).subject,
                                  e.subject + QStringLiteral(" [2]"), Patience);
        QCOMPARE(center.queue().size(), 1);
        QCOMPARE(player.played.size(), 1);
        QVERIFY(windows.alarmWindow()->grab().save(picturePath(QStringLiteral("alarm-window.png"))));

        // The viewer shows the unit's stacks and saves them all.
        windows.showViewer();
        QVERIFY(windows.viewerWindow());
        QTRY_COMPARE_WITH_TIMEOUT(windows.viewerWindow()->newList()->topLevelItemCount(), 1, Patience);
        // Both raises of the alarm form one stack entry, listing the unit's alarm numbers 2 then
        // 1.
        QCOMPARE(windows.viewerWindow()->newList()->topLevelItem(0)->text(0), QStringLiteral("2,1"));
        QCOMPARE(windows.viewerWindow()->windowTitle(), QStringLiteral("Alarm Viewer [Pump House]"));
        QVERIFY(windows.viewerWindow()->grab().save(picturePath(QStringLiteral("alarm-viewer.png"))));
        windows.viewerWindow()->button(AlarmViewer::SaveAll)->click();
        // SaveAll empties the queue immediately, checked without waiting. The window then hides,
        // and the unit reports both alarms saved.
        QVERIFY(center.queue().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!windows.alarmWindow() || !windows.alarmWindow()->isVisible(), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(s.sim.show().contains(QLatin1String("alarms: 0 new, 2 saved")),
                                 Patience);
        QTRY_COMPARE_WITH_TIMEOUT(windows.viewerWindow()->savedList()->topLevelItemCount(), 1, Patience);
        QTRY_COMPARE_WITH_TIMEOUT(windows.viewerWindow()->newList()->topLevelItemCount(), 0, Patience);

        // The line is pulled: the lost site is listed and its disconnect address mailed once.
        s.sim.console(QStringLiteral("unplug"));
        QTRY_COMPARE_WITH_TIMEOUT(center.queue().size(), 1, Patience);
        QVERIFY(center.queue().entries().at(0).isDisconnect());
        QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 2, Patience);
        QVERIFY(server.decoded(1)
                    .value(QStringLiteral("subject"))
                    .toString()
                    .startsWith(QLatin1String("Site 'Pump House' Disconnected on ")));
        QCOMPARE(server.recipients(1), QStringList{"duty@example.com"});
        QCOMPARE(center.dispatchInterval(), int(AlarmCenter::AlarmInterval));
        // Acknowledging the disconnects removes the only entry left.
        center.acknowledgeDisconnects();
        QVERIFY(center.queue().isEmpty());
    }

    // "Save Selected" on an entry that stands for two of the unit's alarms moves one (the one the
    // entry's first number names) and keeps the list's entry; on a single alarm the entry goes.
    void viewerSavesTheSelectedAlarm()
    {
        SiteWithSim s;
        QVERIFY2(s.started, qPrintable(s.sim.output()));
        s.record().Ser.UpInt = 500;
        SMTPMailer mailer(s.program().clock());
        AlarmCenter center(s.program(), mailer);
        OneSite sites(*s.site);
        center.setSites(&sites);
        center.attachSite(*s.site);
        AlarmViewer viewer(center, sites, s.program().clock());
        QVERIFY(s.site->Connect());
        // Channel 1 kind 3 once and channel 6 kind 6 twice give two queue entries but three alarms
        // on the unit.
        for (const char *line : {"alarm 1 3", "alarm 6 6", "alarm 6 6"})
            QCOMPARE(s.sim.console(QLatin1String(line)), QStringLiteral("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(center.queue().size(), 2, Patience);
        viewer.open(AccessLevels::Controller);
        QTRY_COMPARE_WITH_TIMEOUT(int(viewer.newStack().count), 3, Patience);
        // The repeated alarm's entry names unit alarms 3 and 2.
        QCOMPARE(viewer.newStack().entries.at(0).alarmNumbers, QStringLiteral("3,2"));

        // Saving entry 0 moves alarm 3 only. The viewer is busy until the unit answers, and the
        // queue keeps both entries.
        viewer.ProcessAlarms(AlarmViewer::SaveSelected, 0);
        QVERIFY(center.viewerBusy());
        QCOMPARE(center.queue().size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(s.sim.show().contains(QLatin1String("alarms: 2 new, 1 saved")),
                                 Patience);
        QTRY_VERIFY_WITH_TIMEOUT(!center.viewerBusy(), Patience);
        QTRY_COMPARE_WITH_TIMEOUT(int(viewer.savedStack().count), 1, Patience);

        // The test does not fix the order of the new stack after the first save, so it picks
        // whichever entry has a single number; saving that one drops its queue entry.
        const int single = viewer.newStack().entries.at(0).alarmNumbers.contains(QLatin1Char(',')) ? 1 : 0;
        viewer.ProcessAlarms(AlarmViewer::SaveSelected, single);
        QCOMPARE(center.queue().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(s.sim.show().contains(QLatin1String("alarms: 1 new, 2 saved")),
                                 Patience);

        // A Reader may look but not change.
        viewer.open(AccessLevels::Reader);
        QVERIFY(!viewer.mayChange());
        // Under Reader access, RemoveAll with -1 leaves the queue untouched.
        viewer.ProcessAlarms(AlarmViewer::RemoveAll, -1);
        QCOMPARE(center.queue().size(), 1);
    }

    // A message the server refused for now (4xx) is handed over again after a pause, and counts as
    // sent only when it is taken; one refused every time ends as failed with the server's reply.
    // One refused for good (5xx) is not tried again.
    void failedMailIsRetriedThenReportedFailed()
    {
        ScriptedSmtpServer server;
        int refusals = 1;
        QByteArray refusal = "451 4.2.1 mailbox busy";
        server.script = [&](const QByteArray &line) -> std::optional<QByteArrayList> {
            // The post-decrement makes only the first refusals RCPT lines fail; with refusals at
            // 1, only the first RCPT is refused.
            if (line.startsWith("RCPT") && refusals-- > 0)
                return QByteArrayList{refusal + "\r\n"};
            return std::nullopt;
        };
        TempHome home;
        SiteRecord record;
        record.SMTPInfo.SMTPServer = QStringLiteral("127.0.0.1");
        record.SMTPInfo.SMTPPort = server.port();
        SMTPMailer mailer(home.program->clock());
        AlarmMailTracker tracker(mailer, [&](SiteId) { return &record; });
        // Two retry delays mean three attempts in all. Each pause is 50 ms, which the status shows
        // as "0 s".
        tracker.setRetryDelays({50, 50});
        QStringList statuses;
        connect(&tracker, &AlarmMailTracker::status, this,
                [&](const AlarmKey &, const QString &text) { statuses << text.section(QLatin1Char(':'), 0, 0); });

        const AlarmKey key{SiteId(1), 1, 3};
        tracker.send({key, QStringLiteral("ops@example.com"), QStringLiteral("s"), QStringLiteral("b"),
                      QStringLiteral(" [1 out of 1]")});
        QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), 4, Patience);
        QCOMPARE(statuses, (QStringList{"Sending email to ops@example.com [1 out of 1]",
                                        "Email to ops@example.com retrying in 0 s", "Sending email to ops@example.com [1 out of 1]",
                                        "Email sent to ops@example.com [1 out of 1]"}));

        // This collects full statuses through its own connection and removes it afterwards. The
        // inner lambda exists because the QTRY macros return from the enclosing function on
        // failure, and this one returns a value.
        const auto sendUntilFailed = [&] {
            QStringList full;
            const auto connection = connect(&tracker, &AlarmMailTracker::status, this,
                                            [&](const AlarmKey &, const QString &text) { full << text; });
            // With an empty suffix the statuses carry no " [1 out of 1]".
            tracker.send({key, QStringLiteral("ops@example.com"), QStringLiteral("s"), QStringLiteral("b"), QString()});
            [&] {
                QTRY_VERIFY_WITH_TIMEOUT(!full.isEmpty() && full.last().contains(QLatin1String("failed")), Patience);
            }();
            disconnect(connection);
            return full;
        };
        // 100 refusals outlast every attempt, so each RCPT fails.
        refusals = 100;
        QStringList full = sendUntilFailed();
        // Three sends: the first attempt plus the two retries.
        QCOMPARE(full.count(QStringLiteral("Sending email to ops@example.com")), 3);
        QCOMPARE(full.last(), QStringLiteral("Email to ops@example.com failed: 451 4.2.1 mailbox busy"));

        refusal = "550 5.1.1 mailbox unavailable";
        // A 5xx reply ends the message after a single attempt.
        full = sendUntilFailed();
        QCOMPARE(full,
                 (QStringList{"Sending email to ops@example.com",
                              "Email to ops@example.com failed: 550 5.1.1 mailbox unavailable"}));
        QCOMPARE(tracker.inFlight(), 0);
        QCOMPARE(tracker.waitingToRetry(), 0);
    }
    // An alarm of the second of three sites stays that site's when the first is removed: the
    // window shows the site's new place, the e-mail goes out with the site's own settings, and
    // only the site's own cleared alarms take it off the list, not those of the site that moved
    // into its old place.
    void anAlarmStaysWithItsSiteWhenAnEarlierSiteIsRemoved()
    {
        ScriptedSmtpServer server;
        TempHome home;
        Program &program = *home.program;
        SMTPMailer mailer(program.clock());
        AlarmCenter center(program, mailer);
        // The three sites start in places 0 to 2, each with its own recipient
        // site<place>@example.com.
        SitesInPlaces sites(program, center, 3);
        for (int i = 0; i < 3; ++i) {
            SiteSMTPInfo &smtp = program.siteData(i).record.SMTPInfo;
            smtp.SMTPServer = QStringLiteral("127.0.0.1");
            smtp.SMTPPort = server.port();
            smtp.SendersEmail = QStringLiteral("korvo@example.com");
            smtp.CombinedInfo[0] = SiteSMTPInfo::combine(
                {QStringLiteral("site%1@example.com").arg(i), "Ops", "Always"});
            smtp.ChanCombinedInfo[2][0] = slot(0, 0, 0);
            smtp.ChanStartEmailInt[2] = 1; // mailed at the second tick, after the removal
        }
        Site &second = sites.at(1);
        Site &third = sites.at(2);
        AlarmEntry entry;
        entry.channel = 2;
        entry.kind = AlarmKinds::MeterHighCritical;
        entry.alarmNumbers = QStringLiteral("1");
        entry.description = QStringLiteral("Meter High Critical Alarm");
        // The entry is handed to the center directly for the site in place 1, so its row reads
        // "1-2-4".
        center.AddEmails2Que(second.id(), entry);
        QCOMPARE(center.rowLabel(center.rows().at(0)), QStringLiteral("1-2-4"));

        // Removing place 0 moves the second site to place 0. Its entry keeps the site's id, and
        // only the label changes.
        sites.remove(0);
        QCOMPARE(center.queue().size(), 1);
        QVERIFY(center.queue().entries().at(0).site == second.id());
        QCOMPARE(center.rowLabel(center.rows().at(0)), QStringLiteral("0-2-4"));

        // The first tick leaves the mail waiting and the second sends it, so sending happens after
        // the removal.
        center.dispatchTick();
        center.dispatchTick();
        QTRY_COMPARE_WITH_TIMEOUT(server.messages.size(), 1, Patience);
        // The mail goes to site1, the moved site's own settings, now stored in place 0.
        QVERIFY(server.commands.contains("RCPT TO:<site1@example.com>"));
        QTRY_COMPARE_WITH_TIMEOUT(center.rows().at(0).status,
                                  QStringLiteral("Email sent to site1@example.com [1 out of 1]"), Patience);

        // The third site now holds place 1, the second site's old place, and its clear leaves the
        // entry in place.
        emit third.alarmsCleared();
        QCOMPARE(center.queue().size(), 1);
        emit second.alarmsCleared();
        QVERIFY(center.queue().isEmpty());
        QVERIFY(center.rows().isEmpty());
    }
};

KORVO_TEST(AlarmCenterTest)
#include "tst_alarmcenter.moc"
