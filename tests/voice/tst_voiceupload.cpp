/*
 * Uploads sounds to the simulated unit through a site's line with VoiceTransfer and checks the
 * pages the unit ends up holding. Sounds are built as 8 kHz unsigned 8-bit WAVs by the sox
 * fixtures, and most tests fix the volume factor at 1 so the pages can be compared with stored()
 * of the same samples. Each test builds its own Upload, which starts a simulated site, connects it
 * and runs the transfer to its end, with ScriptedDialogs giving the answers to any questions.
 * Environment changes to PATH and TMPDIR are undone inside the test that makes them.
 */
#include "SiteWithSim.h"
#include "TestRegistry.h"
#include "VoiceFixtures.h"
#include "VoiceTransfer.h"
#include "VoiceWords.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>

using namespace VoiceFixtures;

// Words converted by the real sox and uploaded to the simulated unit through the site's line.
class VoiceUploadTest : public QObject
{
    Q_OBJECT

    QTemporaryDir sounds;

    QString soundPath(const QString &name) const { return sounds.filePath(name); }

    // One simulated site with a transfer bound to it; outcome holds how the last run() ended, or
    // nothing if it never ended.
    struct Upload
    {
        SiteWithSim f;
        VoiceTransfer transfer{f.program(), *f.site};
        std::optional<VoiceTransfer::Outcome> outcome;

        bool connect() { return f.started && f.site->Connect(); }
        ScriptedDialogs &dialogs() { return f.home.dialogs; }
        void run(const std::vector<VoiceTransfer::Word> &words)
        {
            outcome = runToEnd(transfer, [&] { return transfer.record(words); });
        }
        // The report of the given word from the last run, or nullptr when the run reported nothing
        // for it.
        const VoiceTransfer::WordReport *report(int word) const
        {
            for (const auto &r : transfer.reports()) {
                if (r.word == word)
                    return &r;
            }
            return nullptr;
        }
    };

    static VoiceTransfer::Word word(int number, const QStringList &files)
    {
        // A number with no default label gets an empty label.
        return {number, VoiceWords::defaultLabels().value(number), files};
    }

private slots:
    void initTestCase()
    {
        // Conversion goes through the real sox, so the whole class stops here when it cannot be
        // found.
        QVERIFY2(!SoundConverter::soxProgram().isEmpty(), "sox is needed");
        QVERIFY(sounds.isValid());
    }

    // Samples that need no conversion reach the unit's pages coded, filled and ended as the
    // unit expects, also where a sound ends on a page boundary or overflows its word.
    void edgeCasesReachTheUnit()
    {
        const QByteArray thousand = ramp(1000), exact = ramp(1056), long20k = ramp(20000);
        QVERIFY(wavOf(soundPath("w0.wav"), thousand));
        QVERIFY(wavOf(soundPath("w69.wav"), exact));
        QVERIFY(wavOf(soundPath("w5.wav"), long20k));
        Upload u;
        QVERIFY(u.connect());
        // A factor of 1 keeps samples unscaled, so what reaches the unit is just the coded input.
        u.transfer.setFixedFactor(1.0);
        // Yes answers the one clip question, which word 5's 20000 samples raise.
        u.dialogs().chooseNext(Dialogs::Answer::Yes);
        u.run({word(0, {soundPath("w0.wav")}), word(69, {soundPath("w69.wav")}), word(5, {soundPath("w5.wav")})});
        QVERIFY(u.outcome == VoiceTransfer::Outcome::Completed);

        const auto pages = voicePages(u.f.sim);
        // 1000 samples fill two pages with 56 bytes of 255 after them, the marker included.
        QCOMPARE(joined(pages, 0, 2), stored(thousand) + QByteArray(56, char(0xFF)));
        QCOMPARE(joined(pages, 1380, 2), stored(exact));
        // Word 69's samples end exactly on a page boundary, so page 1382 holds only the marker.
        QCOMPARE(pages.value(1382), QByteArray(1, char(0xFF)));
        // Word 5's budget is 20 pages of 528 bytes; 10559 samples plus the marker fill it exactly.
        QCOMPARE(joined(pages, 100, 20), stored(long20k.left(10559)) + QByteArray(1, char(0xFF)));
        // Nothing is written past any word's last page.
        QVERIFY(!pages.contains(120) && !pages.contains(2) && !pages.contains(1383));

        QCOMPARE(u.dialogs().count(QStringLiteral("yesNoCancel")), 1);
        const auto &asked = *std::find_if(u.dialogs().shown.begin(), u.dialogs().shown.end(),
                                          [](const auto &s) { return s.kind == QLatin1String("yesNoCancel"); });
        QCOMPARE(asked.title, QStringLiteral("Five is larger than supported"));
        QCOMPARE(asked.text, QStringLiteral("Sound Five is larger than supported\r\n\r\nPress YES to clip and continue.\r\n"
                                            "Press NO to skip this file and continue\r\nPress Cancel to stop recording."));
        QCOMPARE(u.report(5)->bytes, 10559);
        QCOMPARE(u.report(5)->pages, 20);
        QCOMPARE(u.report(69)->pages, 3);
        QCOMPARE(u.report(69)->confirmed, 3);
        QCOMPARE(u.transfer.unconfirmedPages(), 0);
    }

    // A stereo WAV at 22050 Hz and an MP3, one after the other in one word, become what sox
    // itself makes of them at the unit's rate, with the volume it measures.
    void wavAndMp3BecomeWhatSoxMakesOfThem()
    {
        const QString wav = soundPath("tone.wav"), mp3 = soundPath("tone.mp3");
        QVERIFY(sox({"-n", "-r", "22050", "-c", "2", wav, "synth", "0.3", "sine", "440", "vol", "0.4"}));
        QVERIFY(sox({"-n", "-r", "44100", "-c", "1", mp3, "synth", "0.2", "sine", "300", "vol", "0.3"}));
        QByteArray expected;
        for (const QString &file : {wav, mp3}) {
            const auto stat = sox({file, "-n", "stat", "-v"});
            QVERIFY(stat);
            // sox's "stat -v" prints, on its last line, the volume factor that would bring the
            // sound to full scale; 0.9 of it is what the transfer is expected to apply.
            const double factor = 0.9 * stat->trimmed().split(QLatin1Char('\n')).last().toDouble();
            // The tones are made at volumes 0.4 and 0.3, so a factor above 1.5 shows scaling
            // really took place.
            QVERIFY(factor > 1.5);
            const QString raw = file + QStringLiteral(".expected.raw");
            // The same conversion the transfer does, with -R so sox's dither is repeatable and the
            // bytes can be compared.
            QVERIFY(sox({"-R", "-v", QString::number(factor, 'g', 6), file, "-r", "8000", "-e", "unsigned-integer", "-b",
                         "8", "-c", "1", "-t", "raw", raw, "rate", "-v", "8000"}));
            QFile f(raw);
            QVERIFY(f.open(QIODevice::ReadOnly));
            expected += f.readAll();
        }
        // 0.3 s and 0.2 s at 8000 Hz make about 2400 + 1600 = 4000 samples.
        QVERIFY(expected.size() > 3000 && expected.size() < 4500);

        Upload u;
        QVERIFY(u.connect());
        u.run({word(143, {wav, mp3})});
        QVERIFY(u.outcome == VoiceTransfer::Outcome::Completed);
        // For 4000 samples, 4000 / 528 = 7 full pages, plus one for the rest and the marker, gives
        // 8.
        const int pageCount = int(expected.size() / VoiceWords::PageSize) + 1;
        const QByteArray sent = joined(voicePages(u.f.sim), 3896, pageCount);
        QCOMPARE(sent.left(expected.size()), stored(expected));
        // Everything after the samples is 255: the marker and the padding.
        QVERIFY(sent.mid(expected.size()).count(char(0xFF)) == sent.size() - expected.size());
        QCOMPARE(u.report(143)->confirmed, pageCount);
    }

    void clipQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("clippedSent");
        QTest::addColumn<bool>("nextSent");
        QTest::newRow("yes clips") << int(Dialogs::Answer::Yes) << true << true;
        QTest::newRow("no skips the word") << int(Dialogs::Answer::No) << false << true;
        QTest::newRow("cancel stops the upload") << int(Dialogs::Answer::Cancel) << false << false;
    }

    // A sound that fills its word's whole budget leaves no room for the end marker.
    void clipQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, clippedSent);
        QFETCH(bool, nextSent);
        // Word 144 has three pages, so the budget is 1584 bytes.
        const int budget = VoiceWords::placement(144).budget();
        QVERIFY(wavOf(soundPath("full.wav"), ramp(budget)));
        QVERIFY(wavOf(soundPath("short.wav"), ramp(10)));
        Upload u;
        QVERIFY(u.connect());
        u.transfer.setFixedFactor(1.0);
        u.dialogs().chooseNext(Dialogs::Answer(answer));
        u.run({word(144, {soundPath("full.wav")}), word(145, {soundPath("short.wav")})});
        const auto pages = voicePages(u.f.sim);
        QCOMPARE(pages.contains(3972), clippedSent);
        if (clippedSent)
            QCOMPARE(joined(pages, 3972, 3), stored(ramp(budget - 1)) + QByteArray(1, char(0xFF)));
        QCOMPARE(pages.contains(VoiceWords::placement(145).startPage), nextSent);
        QCOMPARE(u.dialogs().count(QStringLiteral("yesNoCancel")), 1);
    }

    // Names a shell or an option parser would misread are just names; a file sox cannot read
    // and a missing sox are said plainly, upload nothing and leave no temporary file.
    void namesAndFailures()
    {
        const QString folder = soundPath(QStringLiteral("my \"best\" sounds"));
        QVERIFY(QDir().mkpath(folder));
        // The dash, quotes and semicolon would change meaning to a shell or to sox's option
        // parser.
        const QString odd = folder + QStringLiteral("/-v 'quoted' \"name\"; rm x.wav");
        QVERIFY(wavOf(odd, ramp(600)));
        const QString broken = soundPath(QStringLiteral("-broken.wav"));
        QFile junk(broken);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("RIFF not really a wave file");
        junk.close();

        Upload u;
        QVERIFY(u.connect());
        // Every temporary folder made from here on lands in this one.
        QTemporaryDir scratch;
        const QByteArray oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", scratch.path().toLocal8Bit());
        u.transfer.setFixedFactor(1.0);
        u.run({word(7, {odd})});
        // 600 samples on word 7's pages 140 and 141, then 456 bytes of 255 to fill 1056.
        QCOMPARE(joined(voicePages(u.f.sim), 140, 2), stored(ramp(600)) + QByteArray(456, char(0xFF)));

        // A file sox cannot read is skipped and named, yet the run still ends as Completed.
        u.run({word(8, {broken})});
        QVERIFY(u.outcome == VoiceTransfer::Outcome::Completed);
        QVERIFY(u.dialogs().lastText().contains(broken));
        QVERIFY(!u.report(8)->skipped.isEmpty());

        const QByteArray path = qgetenv("PATH");
        // PATH pointing at the empty scratch folder means sox cannot be found.
        qputenv("PATH", scratch.path().toLocal8Bit());
        u.run({word(9, {odd})});
        qputenv("PATH", path);
        QVERIFY(u.dialogs().lastText().contains(QStringLiteral("sox was not found")));
        QVERIFY(u.dialogs().lastText().contains(odd));

        const auto pages = voicePages(u.f.sim);
        QVERIFY(!pages.contains(160) && !pages.contains(180));
        // TMPDIR pointed here during both failures, so an empty folder shows no temporary file was
        // left behind.
        QCOMPARE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        if (oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);
    }

    // When the volume cannot be measured the sound is converted at its own level, not scaled
    // to silence, and the log says so. The real sox measures every sound it can convert, so a
    // sox in front of it refuses just the measurement.
    void unmeasurableVolumeKeepsTheSoundsLevel()
    {
        QTemporaryDir bin;
        QFile wrapper(bin.filePath("sox"));
        QVERIFY(wrapper.open(QIODevice::WriteOnly));
        // The script fails only when its arguments end in " stat -v" and hands every other call to
        // the real sox.
        wrapper.write("#!/bin/sh\ncase \"$*\" in *\" stat -v\") echo 'sox FAIL stat' >&2; exit 2;; esac\n"
                      "exec " + SoundConverter::soxProgram().toLocal8Bit() + " \"$@\"\n");
        wrapper.close();
        QVERIFY(wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(wavOf(soundPath("level.wav"), ramp(400)));
        Upload u;
        QVERIFY(u.connect());
        const QByteArray path = qgetenv("PATH");
        // The wrapper's folder comes first in PATH, so the transfer finds it before the real sox.
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
        u.run({word(2, {soundPath("level.wav")})});
        qputenv("PATH", path);
        // Unscaled samples on word 2's page 40 show the sound kept its own level.
        QCOMPARE(joined(voicePages(u.f.sim), 40, 1).left(400), stored(ramp(400)));
        const auto &rows = u.f.program().messageLog().rows();
        QVERIFY(std::any_of(rows.begin(), rows.end(), [&](const auto &r) {
            return r.message.contains(QStringLiteral("could not be measured")) && r.message.contains(soundPath("level.wav"));
        }));
    }

    // A page whose command the unit never accepts is not passed over: the run says so.
    void unconfirmedPagesAreReported()
    {
        QVERIFY(wavOf(soundPath("w0.wav"), ramp(1000)));
        Upload u;
        QVERIFY(u.connect());
        u.transfer.setFixedFactor(1.0);
        // The simulator console answers "ok" once the fault is set; after it, page 0 of word 0 is
        // never accepted while page 1 is.
        QCOMPARE(u.f.sim.console(QStringLiteral("fault 202 x %1").arg(4)), QStringLiteral("ok"));
        u.run({word(0, {soundPath("w0.wav")})});
        QVERIFY(u.outcome == VoiceTransfer::Outcome::Completed);
        QCOMPARE(u.report(0)->pages, 2);
        QCOMPARE(u.report(0)->confirmed, 1);
        QCOMPARE(u.transfer.unconfirmedPages(), 1);
        QCOMPARE(u.dialogs().lastText(), QStringLiteral("The unit did not confirm 1 voice page(s) of word 0 (1 of 2 pages). "
                                                        "Those words may not play as recorded; upload them again."));
        const auto pages = voicePages(u.f.sim);
        // The unconfirmed page is absent from voice memory and the confirmed one is there.
        QVERIFY(!pages.contains(0));
        QVERIFY(pages.contains(1));
    }

    void playAsksTheUnitToPlayEachWord()
    {
        Upload u;
        QVERIFY(u.connect());
        const auto outcome = runToEnd(u.transfer, [&] { return u.transfer.play({69, 0, 162}); });
        QVERIFY(outcome == VoiceTransfer::Outcome::Completed);
        QJsonArray played = u.f.sim.dump().value(QStringLiteral("played")).toArray();
        QCOMPARE(played.size(), 3);
        // The played list holds each word's first page: 1380 for word 69, 0 for word 0 and 4026
        // for word 162.
        QCOMPARE(played.at(0).toInt(), 1380);
        QCOMPARE(played.at(1).toInt(), 0);
        QCOMPARE(played.at(2).toInt(), 4026);
    }
};

KORVO_TEST(VoiceUploadTest)

#include "tst_voiceupload.moc"
