/*
 * Runs korvoctl's voice commands as a separate process against one simulated unit started once for
 * the whole class. Every call goes through korvoctl(), which points it at the same home folder and
 * port as the simulator, and the results are read from the exit status, the printed output and the
 * simulator's dump. Voice memory and the played list carry over from one test to the next.
 */
#include "CtlRun.h"
#include "SimProcess.h"
#include "TestRegistry.h"
#include "VoiceFixtures.h"

#include <QJsonArray>
#include <QTemporaryDir>

using namespace VoiceFixtures;

// korvoctl's voice commands as a black box against the simulated unit.
class CtlVoiceTest : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    SimProcess sim;

    CtlRun korvoctl(const QStringList &args)
    {
        // The connection options come before "voice" and the test's own arguments follow it.
        return runKorvoctl(QStringList{"--home", home.path(), "--port", "1", "--code", "40617395", "voice"} + args);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sim.start({"--home", home.path(), "--port", "1", "--tick", "0", "--quiet"}), qPrintable(sim.output()));
    }

    void uploadRecordAndPlay()
    {
        const QString part1 = home.filePath("-part one.wav"), part2 = home.filePath("part 'two'.wav");
        QVERIFY(wavOf(part1, ramp(700)));
        QVERIFY(wavOf(part2, ramp(400)));
        // The leading dash and the quotes in the names check that they reach korvoctl as plain
        // file names.
        CtlRun r = korvoctl({"upload", "70", part1, part2, "--factor", "1"});
        QCOMPARE(r.status, 0);
        // The two sounds are joined in order: 700 + 400 samples plus the marker make 1101 bytes,
        // which need three 528-byte pages starting at word 70's page 1414.
        QCOMPARE(r.out, QStringLiteral("word=70 pages=3 bytes=1100 confirmed=3\n"));
        QCOMPARE(joined(voicePages(sim), 1414, 3).left(1100), stored(ramp(700) + ramp(400)));

        r = korvoctl({"record", "0", part2});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("word=0 pages=1 bytes=400 confirmed=1\n"));

        r = korvoctl({"play", "70"});
        QCOMPARE(r.status, 0);
        QCOMPARE(sim.dump().value(QStringLiteral("played")).toArray().last().toInt(), 1414);

        // Both uploads are in the audit trail; playing a word changes nothing and is not.
        r = runKorvoctl({"--home", home.path(), "audit", "--action", "Voice upload"});
        const QStringList uploads = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(uploads.size(), 2);
        QVERIFY2(uploads[0].endsWith(QStringLiteral("\tVoice upload\tword 70 (3 of 3 pages confirmed)\tcompleted")),
                 qPrintable(uploads[0]));
    }

    // korvoctl answers the clip question No: the word is reported and not uploaded.
    void refusalsExitWithStatusOne()
    {
        const QString full = home.filePath("full.wav");
        // 1584 samples are three full pages, leaving no room for the marker, so the clip question
        // comes up.
        QVERIFY(wavOf(full, ramp(1584)));
        CtlRun r = korvoctl({"upload", "150", full, "--factor", "1"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("korvoctl: word 150 not uploaded")), qPrintable(r.err));
        QVERIFY(!voicePages(sim).contains(3990));

        r = korvoctl({"record", "3", home.filePath("missing.wav")});
        QCOMPARE(r.status, 1);
        // Usage errors exit with 2: a word past the last one, two files for "record", and a
        // negative factor.
        QCOMPARE(korvoctl({"upload", "163", full}).status, 2);
        QCOMPARE(korvoctl({"record", "3", full, full}).status, 2);
        QCOMPARE(korvoctl({"upload", "3", full, "--factor", "-1"}).status, 2);
    }
};

KORVO_TEST(CtlVoiceTest)

#include "tst_voicectl.moc"
