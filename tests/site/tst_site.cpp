/*
 * Runs Site's serial command exchange against a SiteOnPty, a scripted peer on a pty. Tests push
 * answers or install a reply function, call Site methods, and then inspect the received frames,
 * result codes, log, debug trace and dialogs. init builds a fresh connected SiteOnPty for each
 * slot and cleanup destroys it, so no queued answer or setting carries over to the next slot. The
 * slots cover status letters, the code field of requests, retries on SEEPROM reads and writes,
 * nested and queued requests, overflow, noise, closed links and firmware version text.
 */
#include "DebugTrace.h"
#include "FirmwareVersion.h"
#include "KorvoCommands.h"
#include "SiteOnPty.h"
#include "TestRegistry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

// A site's command exchange against a scripted unit on a real serial port.
class TestSite : public QObject
{
    Q_OBJECT

    std::unique_ptr<SiteOnPty> s;

    // Stored codes are kept as Base64 text, so tests encode the plain code this way.
    static QString base64(const char *code) { return QString::fromLatin1(QByteArray(code).toBase64()); }

private slots:
    void init()
    {
        s = std::make_unique<SiteOnPty>();
        // Every slot starts on a connected link.
        QVERIFY(s->site->serialLink().isConnected());
    }

    void cleanup() { s.reset(); }

    void statusLettersGiveTheirCodes_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("logged");
        // A k answer followed by two bytes gives code 1 and returns those bytes; every other row
        // returns no data.
        QTest::newRow("k") << QByteArray("k\x01\x02", 3) << 1 << QString();
        // Of the letters, only c, p and t are logged, with the operation and decimal address in
        // the text.
        QTest::newRow("c") << QByteArray("c") << 254 << "EEPROM read from address 2304 - Invalid command";
        QTest::newRow("l") << QByteArray("l") << 253 << QString();
        QTest::newRow("n") << QByteArray("n") << 252 << QString();
        QTest::newRow("p") << QByteArray("p") << 251 << "EEPROM read from address 2304 - Invalid password";
        QTest::newRow("s") << QByteArray("s") << 250 << QString();
        QTest::newRow("t") << QByteArray("t") << 249 << "EEPROM read from address 2304 - Command timeout";
        QTest::newRow("x") << QByteArray("x") << 248 << QString();
        // Letters are case-sensitive: K gives a different code from k.
        QTest::newRow("K is not k") << QByteArray("K") << 156 << QString();
        // With no answer queued the code is 0 and nothing is logged.
        QTest::newRow("no answer") << QByteArray() << 0 << QString();
    }

    void statusLettersGiveTheirCodes()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, code);
        QFETCH(QString, logged);
        if (!answer.isEmpty())
            s->answers.push_back(answer);
        const QByteArray data = s->site->EEPROMRead(3, 2, Site::addressBytes(2304));
        QCOMPARE(int(s->site->lastResultCode()), code);
        QCOMPARE(data, code == 1 ? QByteArray("\x01\x02", 2) : QByteArray());
        QCOMPARE(s->lastLogMessage(), logged);
        if (!logged.isEmpty())
            QCOMPARE(s->program().messageLog().rows().back().source, QStringLiteral("Site_1"));
    }

    void requestCarriesTheCodeOfTheLevel_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QByteArray>("codeField");
        // The code field is the decoded code followed by a zero byte, cut to sixteen characters.
        // With no code, or text that does not decode, it is two zero bytes.
        QTest::newRow("four digits") << base64("1234") << QByteArray("1234\0", 5);
        QTest::newRow("no code") << QString() << QByteArray(2, '\0');
        QTest::newRow("cut to sixteen") << base64("ABCDEFGHIJKLMNOPQRST") << QByteArray("ABCDEFGHIJKLMNOP\0", 17);
        QTest::newRow("not Base64") << QStringLiteral("%%%") << QByteArray(2, '\0');
    }

    void requestCarriesTheCodeOfTheLevel()
    {
        QFETCH(QString, stored);
        QFETCH(QByteArray, codeField);
        // The request is made at level 1, so slot 1's code is sent and the different code in slot
        // 3 is not.
        s->program().siteData(0).eeprom.SERIALPW[1] = stored;
        s->program().siteData(0).eeprom.SERIALPW[3] = base64("other");
        s->answers.push_back("k");
        s->site->cmdKorvo(1, KorvoCmd::EEPROMRead, QByteArray::fromHex("051000"));
        QCOMPARE(s->requests.size(), size_t(1));
        // The frame body is the code field, then one command byte, then the parameters as given.
        QCOMPARE(s->requests[0].toHex(), (codeField + QByteArray::fromHex("4b051000")).toHex());
    }

    void missingParametersSendNothingAfterTheCommand()
    {
        s->answerAlways("k", 2);
        s->site->cmdKorvo(3, KorvoCmd::Ping, QByteArray());
        // A null array and an empty array both send only the empty code field and the command
        // byte.
        s->site->cmdKorvo(3, KorvoCmd::Ping, QByteArray(""));
        QCOMPARE(s->requests.size(), size_t(2));
        for (const QByteArray &r : s->requests)
            QCOMPARE(r.toHex(), QByteArray::fromHex("00004a").toHex());
    }

    void debugTraceShowsRequestsButNoCode()
    {
        s->program().debugMode = true;
        s->program().debugTrace().setShown(DebugTrace::Sent, true);
        s->program().debugTrace().setShown(DebugTrace::Received, true);
        // A stored code is set so the check below can confirm that it stays out of the trace.
        s->program().siteData(0).eeprom.SERIALPW[3] = base64("40617395");
        s->answers.push_back(QByteArray("k\xC0", 2));
        s->site->EEPROMRead(3, 5, Site::addressBytes(16));
        s->site->cmdKorvo(3, KorvoCmd::Ping);
        const QString trace = s->program().debugTrace().text();
        // Sent parameters appear as hex bytes and the non-printable answer byte as 0xC0, so the
        // trace shows bytes without raw control characters.
        QVERIFY2(trace.contains(QLatin1String("Send '4B' params: '0x05, 0x10, 0x00'")), qPrintable(trace));
        QVERIFY(trace.contains(QLatin1String("Receive 'k0xC0'")));
        QVERIFY(trace.contains(QLatin1String("Send '4A' params: ''")));
        QVERIFY(!trace.contains(QLatin1String("40617395")));
    }

    void emptyAnswersAreCountedToThree()
    {
        QList<int> counts;
        for (int i = 0; i < 4; ++i) {
            // Each empty answer raises the count, and the third brings it back to 0. The fourth
            // counts 1 again, and a valid answer resets it to 0.
            s->site->validateResponse(QByteArray(), QString());
            counts << s->site->noResponseCount();
        }
        QCOMPARE(counts, QList<int>({1, 2, 0, 1}));
        s->site->validateResponse("k", QString());
        QCOMPARE(int(s->site->noResponseCount()), 0);
    }

    void seepromReadRetries_data()
    {
        QTest::addColumn<QByteArray>("answers"); // one letter per answer; '.' = silence
        QTest::addColumn<QList<bool>>("userSays");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QByteArray>("result");
        const QString notDelivered = "Packet requesting memory address 300 wasn't delivered.  Would you like to retry with this packet?";
        const QString corrupted = "Packet requesting memory address 300 delivered corrupted.  Would you like to retry with this packet?";
        // Bad checksums are resent without asking, up to four requests in all, and data arriving
        // within them is returned.
        QTest::newRow("four bad checksums, no question") << QByteArray("ssss") << QList<bool>() << 4 << QStringList() << QByteArray();
        QTest::newRow("bad checksums then data") << QByteArray("sssk") << QList<bool>() << 4 << QStringList() << QByteArray("");
        // A timeout, like silence in the next row, asks once whether to retry, and Yes sends the
        // same request again.
        QTest::newRow("timeout asks, No") << QByteArray("t") << QList<bool>{false} << 1 << QStringList{notDelivered} << QByteArray();
        QTest::newRow("silence asks, Yes then data") << QByteArray(".k") << QList<bool>{true} << 2 << QStringList{notDelivered} << QByteArray("");
        QTest::newRow("invalid data asks") << QByteArray("x") << QList<bool>{false} << 1 << QStringList{corrupted} << QByteArray();
        // Short answers are resent without asking, SEEPROMReadShortAnswerRetries + 1 requests in
        // all, before the corrupted question appears.
        QTest::newRow("short answers repeat, then ask")
            << QByteArray(Site::SEEPROMReadShortAnswerRetries + 1, 'n') << QList<bool>{false}
            << Site::SEEPROMReadShortAnswerRetries + 1 << QStringList{corrupted} << QByteArray();
    }

    void seepromReadRetries()
    {
        QFETCH(QByteArray, answers);
        QFETCH(QList<bool>, userSays);
        QFETCH(int, requests);
        QFETCH(QStringList, questions);
        QFETCH(QByteArray, result);
        for (char a : answers) {
            // Silence: an answer the peer will not send, and a frame the link drops.
            s->answers.push_back(a == '.' ? QByteArray() : (a == 'k' ? QByteArray("kAB") : QByteArray(1, a)));
        }
        for (bool yes : userSays)
            s->home.dialogs.answerNext(yes);
        const QByteArray got = s->site->SEEPROMRead(3, 2, Site::addressBytes(300));
        QCOMPARE(int(s->requests.size()), requests);
        QStringList asked;
        for (const auto &shown : s->home.dialogs.shown)
            asked << shown.text;
        QCOMPARE(asked, questions);
        // A non-null result expects the AB data of the kAB answer; a null one expects nothing.
        QCOMPARE(got, result.isNull() ? QByteArray() : QByteArray("AB"));
        // After the two code bytes, the last request is a command byte, the length 2, and address
        // 300 (0x012C) low byte first, as 2c 01.
        QCOMPARE(s->requests.back().mid(2).toHex(), QByteArray::fromHex("46022c01").toHex());
    }

    void seepromWriteTriesFourTimes_data()
    {
        QTest::addColumn<QByteArray>("answers");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("result");
        // A write is tried up to four times on bad checksums or silence, stops on success, and
        // stops at once on a refusal such as x.
        QTest::newRow("success") << QByteArray("k") << 1 << true;
        QTest::newRow("bad checksums") << QByteArray("ssss") << 4 << false;
        QTest::newRow("silence") << QByteArray("....") << 4 << false;
        QTest::newRow("third time lucky") << QByteArray("s.k") << 3 << true;
        QTest::newRow("refused at once") << QByteArray("x") << 1 << false;
    }

    void seepromWriteTriesFourTimes()
    {
        QFETCH(QByteArray, answers);
        QFETCH(int, requests);
        QFETCH(bool, result);
        for (char a : answers)
            s->answers.push_back(a == '.' ? QByteArray() : QByteArray(1, a));
        QCOMPARE(s->site->SEEPROMWrite(3, 3, Site::addressBytes(0x1234), "abc"), result);
        QCOMPARE(int(s->requests.size()), requests);
        // The first frame carries a command byte, the length 3, address 0x1234 low byte first, and
        // the three data bytes.
        QCOMPARE(s->requests.front().mid(2).toHex(), QByteArray("\xC4\x03\x34\x12" "abc").toHex());
    }

    void secondRequestDuringAWaitFailsFast()
    {
        // The unit answers late; meanwhile a timer asks the same site for something else.
        s->peer.setReply([this](const QByteArray &) {
            // The answer comes 100 ms after the request on the peer's own timer, so the outer call
            // is still waiting when the nested one runs.
            QTimer::singleShot(100, &s->peer, [this] { s->peer.write(LinkPacket::encode("k1")); });
            return QByteArray();
        });
        QByteArray nested = "not run";
        quint8 nestedCode = 99;
        // At 20 ms, inside the outer call's wait, the nested request must return empty at once
        // with code 0, and must not count as a missing answer.
        QTimer::singleShot(20, this, [&] {
            QVERIFY(s->site->IsBusy());
            nested = s->site->cmdKorvo(3, KorvoCmd::Ping);
            nestedCode = s->site->validateResponse(nested, QString());
        });
        const QByteArray outer = s->site->cmdKorvo(3, KorvoCmd::FirmwareVersion);
        QCOMPARE(outer, QByteArray("k1"));
        QVERIFY(nested.isEmpty());
        QCOMPARE(int(nestedCode), 0);
        QCOMPARE(int(s->site->noResponseCount()), 0);
        // Only the outer request ever reached the peer.
        QCOMPARE(s->peer.framesReceived(), 1);
        QVERIFY(!s->site->IsBusy());
        QVERIFY(s->site->ReadyForShutDown());
    }

    void aNoisyLineEndsTheExchangeAtItsDeadline()
    {
        // Noise without a flag, a byte every 20 ms, keeps restarting the time-out; the command
        // still fails within the answer's deadline, and the site answers the next one.
        s->site->serialLink().setSettings(QStringLiteral("115200,n,8,1"));
        QTimer noise;
        connect(&noise, &QTimer::timeout, &s->peer, [this] { s->peer.write("x"); });
        noise.start(20);
        QElapsedTimer took;
        took.start();
        QVERIFY(s->site->cmdKorvo(3, KorvoCmd::Ping).isEmpty());
        // The whole command must end within 6 seconds, however often the noise restarts the
        // per-byte time-out.
        QVERIFY2(took.elapsed() < 6000, qPrintable(QString::number(took.elapsed())));
        QVERIFY(!s->site->IsBusy());
        QVERIFY(s->site->ReadyForShutDown());

        noise.stop();
        s->answers.push_back("k");
        // With the noise stopped, the same link answers normally.
        QCOMPARE(s->site->cmdKorvo(3, KorvoCmd::Ping), QByteArray("k"));
    }

    void queuedRequestsNeverOverlapOnTheLine()
    {
        // The unit answers every request 30 ms late: a request that went out before the answer
        // came would overlap the one still waiting. Polls (which wait without a nested loop)
        // and memory reads (which wait in one) take their turns in the order queued.
        bool outstanding = false;
        bool overlapped = false;
        int answered = 0;
        QStringList requests;
        s->peer.setReply([&](const QByteArray &frame) {
            QByteArray body;
            LinkPacket::verify(frame, body);
            // For polls, the command byte is second to last and the group byte is last. Any other
            // frame is taken as a memory read whose last two bytes are the address.
            const quint8 command = body.size() >= 2 ? quint8(body.at(body.size() - 2)) : 0;
            const bool poll = command == KorvoCmd::ReadMeters || command == KorvoCmd::ReadActiveAlarms;
            requests << (command == KorvoCmd::ReadMeters         ? QStringLiteral("poll %1").arg(int(body.back()))
                         : command == KorvoCmd::ReadActiveAlarms ? QStringLiteral("alarms %1").arg(int(body.back()))
                                                                 : QStringLiteral("read %1").arg(Site::addressValue(body.right(2))));
            // An overlap is any request arriving while an earlier answer is still pending.
            overlapped = overlapped || outstanding;
            outstanding = true;
            QTimer::singleShot(30, &s->peer, [&, poll] {
                outstanding = false;
                ++answered;
                // Poll answers are a bare k, while memory reads get k plus one data byte.
                s->peer.write(LinkPacket::encode(poll ? QByteArray("k") : QByteArray("k") + char(7)));
            });
            return QByteArray();
        });
        s->site->ChangeStatus(Site::Connected);
        s->site->pauseTimers(); // only the records below go out
        for (int i = 0; i < 3; ++i) {
            // Three rounds of a one-byte EEPROM read at 100+i and a poll of group 0. Each poll
            // also brings an alarms request, making nine requests.
            s->site->addCommand(QueuedCommand::memory(QueuedCommand::EEPROMRead, 100 + i, 1));
            s->site->addCommand(QueuedCommand::of(QueuedCommand::Poll, QByteArray(1, '\0')));
        }
        QTRY_VERIFY(answered >= 9);
        QVERIFY(!overlapped);
        // A poll reads the group's readings and then its active alarms.
        QCOMPARE(requests.mid(0, 9), (QStringList{"read 100", "poll 0", "alarms 0", "read 101", "poll 0", "alarms 0",
                                                  "read 102", "poll 0", "alarms 0"}));
    }

    void overflowingRequestIsNeverSent()
    {
        s->answers.push_back("k");
        // 130 bytes make the frame too large, so cmdKorvo refuses it with an overflow error before
        // anything is written.
        const QByteArray data(130, char(0xFF));
        QVERIFY(!s->site->EEPROMWrite(3, 130, Site::addressBytes(0), data));
        QCOMPARE(int(s->site->lastResultCode()), 0);
        // Waits long enough for any stray bytes to reach the peer.
        QTest::qWait(50);
        QVERIFY2(s->peer.received().isEmpty(), "not a single byte of the frame may reach the unit");
        QFile log(s->program().errorLogFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(log.readAll());
        QVERIFY2(text.contains(QLatin1String("Error 6 (Overflow) in procedure cmdKorvo of User Control Site on line ")),
                 qPrintable(text));
        // The link is still good for the next request.
        QVERIFY(s->site->EEPROMWrite(3, 1, Site::addressBytes(0), "\x01"));
    }

    void corruptedPollChangesNothing()
    {
        // Three fields are too few, so the answer is taken as corrupted and channel 0 keeps its
        // initial 0.
        s->answers.push_back("k1,2,3");
        s->site->readMeters(3, 0);
        QCOMPARE(s->site->channel(0).value, 0.0);
        QFile log(s->program().errorLogFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("Error 513 (Custom: corrupted data packet/bad link) in procedure readMeters of User Control Site"));
    }

    void otherConnectionTypesSendNothing()
    {
        s->site->setConnectionType(Site::ConnTCPIP);
        QVERIFY(s->site->cmdKorvo(3, KorvoCmd::Ping).isEmpty());
        QCOMPARE(s->home.dialogs.lastText(), QStringLiteral("TCP/IP access not currently supported."));
        s->site->setConnectionType(Site::ConnWebServer);
        QVERIFY(s->site->cmdKorvo(3, KorvoCmd::Ping).isEmpty());
        // The web-server type sends nothing and shows no message of its own; the one message
        // counted is the TCP/IP one.
        QCOMPARE(s->home.dialogs.count(QStringLiteral("message")), 1);
        QTest::qWait(30);
        QCOMPARE(s->peer.framesReceived(), 0);
    }

    void closedLinkAnswersNothing()
    {
        // After vqcDisconnect a request returns empty, and an empty answer on the closed link
        // gives code 0.
        s->site->serialLink().vqcDisconnect();
        QVERIFY(s->site->cmdKorvo(3, KorvoCmd::Ping).isEmpty());
        QCOMPARE(int(s->site->validateResponse(QByteArray(), QString())), 0);
    }

    void isRespondingHoldsEveryoneAndRestores()
    {
        bool heldDuringPing = false;
        s->peer.setReply([&](const QByteArray &) {
            // Recorded inside the peer's reply, that is, while IsResponding waits for its ping.
            heldDuringPing = s->program().globalHold;
            return LinkPacket::encode("k");
        });
        // 1 is the code a k answer gives, so the ping was answered.
        QCOMPARE(int(s->site->IsResponding()), 1);
        QVERIFY(heldDuringPing);
        QVERIFY(!s->program().globalHold);
    }

    void firmwareVersionText()
    {
        struct Case { QByteArray text; int major, minor, hwid; };
        // Major and minor come from the first two dot-separated fields, and a byte in the third
        // field gives the hardware id, 8 for 0x80. Unreadable or empty text gives zeros, and text
        // in the third field gives id 0.
        for (const Case &c : {Case{"2.05", 2, 5, 0}, Case{"2.05.\x80", 2, 5, 8}, Case{"3.1.", 3, 1, 0},
                              Case{"garbage", 0, 0, 0}, Case{"", 0, 0, 0}, Case{"1.2.3.4", 1, 2, 0}}) {
            const FirmwareVersion v = FirmwareVersion::parse(c.text);
            QCOMPARE(v.major, c.major);
            QCOMPARE(v.minor, c.minor);
            QCOMPARE(int(v.hardwareId), c.hwid);
        }
    }
};

KORVO_TEST(TestSite)
#include "tst_site.moc"
