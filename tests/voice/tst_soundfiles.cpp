/*
 * Checks the fixed layout of voice memory, the packets a word's samples become, and the sound
 * definition file that a SoundTable writes and reads back. The layout and packet tests work in
 * 528-byte pages: a sound's coded samples are followed by the 255 end marker, and a part-filled
 * last page is padded with 255s. The definition tests write a table with SoundDefinitionFile, read
 * the file back into a fresh table, and feed hand-built and random records to the parser. record()
 * builds one file record the way these tests lay it out: the text length less one as a 16-bit
 * little-endian number, then the text.
 */
#include "SoundDefinitionFile.h"
#include "SoundTable.h"
#include "TestRegistry.h"
#include "VoicePackets.h"
#include "VoiceWords.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray record(const QByteArray &text)
{
    // For example "[SNDLabels]" is 11 bytes, so its record starts with 0x0A 0x00.
    const int v = int(text.size()) - 1;
    return QByteArray(1, char(v & 0xFF)) + char(v >> 8) + text;
}

} // namespace

class SoundFilesTest : public QObject
{
    Q_OBJECT

private slots:
    // Every word's pages lie inside voice memory and no word runs into the next.
    void wordsShareVoiceMemoryWithoutOverlap()
    {
        // Each word must start at or after the page where the previous word ended, so a word
        // placed out of order also fails here.
        int nextFree = 0;
        for (int w = 0; w < VoiceWords::Count; ++w) {
            const VoiceWords::Placement p = VoiceWords::placement(w);
            QVERIFY2(p.startPage >= nextFree && p.pages > 0, qPrintable(QString::number(w)));
            nextFree = p.startPage + p.pages;
        }
        // The end of the last word must still lie inside voice memory.
        QVERIFY(nextFree <= VoiceWords::MemoryPages);
        QCOMPARE(VoiceWords::placement(69).startPage, 1380);
        QCOMPARE(VoiceWords::placement(143).budget(), 40128);
        // A number past the last word, or a negative one, gets an empty placement instead of a
        // real word's pages.
        QCOMPARE(VoiceWords::placement(163).pages, 0);
        QCOMPARE(VoiceWords::placement(-1).pages, 0);
        const QStringList &labels = VoiceWords::defaultLabels();
        QCOMPARE(labels.size(), VoiceWords::Count);
        QCOMPARE(labels[68], QStringLiteral("Ready"));
        QCOMPARE(labels[69], QStringLiteral("Unit 1"));
        QCOMPARE(labels[143], QStringLiteral("Site Label"));
        QCOMPARE(labels[159], QStringLiteral("DTMF: #"));
        QCOMPARE(labels[162], QStringLiteral("Null tone"));
    }

    void pagePackets_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("samples");
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<int>("lastLength");
        QTest::addColumn<int>("filled"); // 255s at the end of the last packet
        // 1000 samples and the marker need 1001 bytes: a full first page, then 472 samples and 56
        // bytes of 255 fill the 528-byte second page.
        QTest::newRow("1000 bytes, two pages") << 0 << 1000 << QList<int>{0, 1} << 528 << 56;
        // Word 69's 1056 samples fill pages 1380 and 1381 exactly, so the marker goes alone into a
        // third, one-byte packet.
        QTest::newRow("a page boundary ends with a marker") << 69 << 1056 << QList<int>{1380, 1381, 1382} << 1 << 1;
        QList<int> twenty;
        for (int p = 100; p < 120; ++p)
            twenty << p;
        // Word 5 owns 20 pages, a budget of 20 × 528 = 10560 bytes, so 20000 samples are cut to
        // 10559 and the marker takes the last byte.
        QTest::newRow("clipped to the budget") << 5 << 20000 << twenty << 528 << 1;
        // An empty sound still sends one packet holding only the marker.
        QTest::newRow("nothing but the marker") << 162 << 0 << QList<int>{4026} << 1 << 1;
        QList<int> site;
        for (int p = 3896; p < 3896 + 76; ++p)
            site << p;
        // Word 143 has 76 pages, 76 × 528 = 40128 bytes, so a sound of exactly that size is
        // clipped by one sample to leave room for the marker.
        QTest::newRow("the largest word") << 143 << 40128 << site << 528 << 1;
    }

    void pagePackets()
    {
        QFETCH(int, word);
        QFETCH(int, samples);
        QFETCH(QList<int>, pages);
        QFETCH(int, lastLength);
        QFETCH(int, filled);
        // 0x80 codes to 0x7F, so the first 255 in the last packet is the marker and the count from
        // it to the end is the marker plus the padding.
        const auto packets = VoicePackets::pages(word, QByteArray(samples, char(0x80)));
        QVERIFY(packets.size() <= size_t(VoiceWords::MostPackets));
        QList<int> sent;
        for (const QueuedCommand &p : packets) {
            QCOMPARE(p.cmdType, VoicePackets::PageType);
            QCOMPARE(p.data.size(), p.lengthValue());
            sent << p.addressValue();
        }
        QCOMPARE(sent, pages);
        const QByteArray last = packets.back().data;
        QCOMPARE(last.size(), lastLength);
        QCOMPARE(last.size() - last.indexOf(char(0xFF)), filled);
    }

    // 255 marks the end of a sound, so no sample may carry it.
    void samplesAreCodedBelowTheEndMarker()
    {
        // Each byte drops by one except 0, so 0x01 and 0x00 both become 0x00 and 0xFF becomes
        // 0xFE.
        QCOMPARE(VoicePackets::coded(QByteArray::fromHex("00ff0180fe")), QByteArray::fromHex("00fe007ffd"));
    }

    void definitionsRoundTrip()
    {
        QTemporaryDir dir;
        SoundTable table;
        QVERIFY(table.addSoundFile(5, SoundTable::FirstSoundColumn, QStringLiteral("/snd/Five.wav")));
        // A drop beyond the first empty cell lands in it; the same file may follow itself.
        QVERIFY(table.addSoundFile(5, SoundTable::FirstSoundColumn + 1, QStringLiteral("/SND/five.WAV")));
        QVERIFY(table.addSoundFile(79, SoundTable::FirstSoundColumn + 1, QStringLiteral("/snd/pump 1.mp3")));
        // Only sound files are taken; a name holding byte 3, which ends each name in the file
        // list, is refused too.
        QVERIFY(!table.addSoundFile(79, SoundTable::FirstSoundColumn, QStringLiteral("/snd/notes.txt")));
        QVERIFY(!table.addSoundFile(79, SoundTable::FirstSoundColumn, QStringLiteral("/snd/a\x03" "b.wav")));
        QVERIFY(table.addSoundFile(80, SoundTable::LabelColumn, QStringLiteral("/snd/Tank.wav")));
        // Word 5 holds two sounds, and one more empty column is kept after the widest row, giving
        // three.
        QCOMPARE(table.soundColumns(), 3);
        QCOMPARE(table.row(80).label, QStringLiteral("Tank.wav"));

        const SoundDefinitions written = table.definitions(QStringLiteral("/snd"));
        // Each label entry is the label followed by \b and the index of each of its sounds in the
        // file list; the second Five file matches the first whatever its case, so both indexes are
        // 0.
        QCOMPARE(written.labelEntries[5], QStringLiteral("Five\b0\b0"));
        QCOMPARE(written.labelEntries[79], QStringLiteral("Meter Label 1\b2"));
        QCOMPARE(written.labelEntries[80], QStringLiteral("/snd/Tank.wav"));
        QCOMPARE(written.files.mid(0, 4), (QStringList{"/snd/Five.wav", "/SND/five.WAV", "/snd/pump 1.mp3", ""}));
        // The file list has one slot for each word in each sound column, left empty where no sound
        // is set.
        QCOMPARE(written.files.size(), 163 * 3);

        const QString path = dir.filePath(QStringLiteral("site.vsf"));
        QString error;
        QVERIFY2(SoundDefinitionFile::write(path, written, &error), qPrintable(error));
        const auto read = SoundDefinitionFile::read(path, &error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(read->lastDir, QStringLiteral("/snd"));
        SoundTable loaded;
        loaded.populate(*read);
        // Since both indexes of word 5 point to entry 0, reading back gives the first spelling
        // twice.
        QCOMPARE(loaded.soundsOf(5), (QStringList{"/snd/Five.wav", "/snd/Five.wav"}));
        QCOMPARE(loaded.soundsOf(79), QStringList{"/snd/pump 1.mp3"});
        QCOMPARE(loaded.row(0).label, QStringLiteral("Zero"));

        // A file whose labels are empty gives the default names and no sounds.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Empty LastDir value aside, the label record holds no text after its tag, so no word can
        // point at the one file listed.
        f.write(record("[LastDir]/x") + record("[SNDLabels]") + record("[SNDFiles]/snd/a.wav\x03"));
        f.close();
        loaded.populate(*SoundDefinitionFile::read(path, &error));
        QCOMPARE(loaded.row(143).label, QStringLiteral("Site Label"));
        QCOMPARE(loaded.soundsOf(0), QStringList());
    }

    // Whatever bytes a file holds, reading it ends in a table or a clear refusal.
    void damagedDefinitionFiles()
    {
        QString error;
        // Six bytes cut the 13-byte record short of its announced length.
        QVERIFY(!SoundDefinitionFile::parse(record("[LastDir]/x").left(6), &error));
        QVERIFY(error.contains(QStringLiteral("damaged")));
        // A lone byte cannot hold even the two-byte length.
        QVERIFY(!SoundDefinitionFile::parse(QByteArray(1, '\x05'), &error));
        // A stray 0 record, an unknown section, an index naming no file, text outside brackets.
        const auto odd = SoundDefinitionFile::parse(QByteArray(1, 0) + QByteArray(1, 0) + QByteArray(1, 0)
                                                        + record("[Other]x") + record("no tag")
                                                        + record("[SNDLabels]One\b7\bx\x03Pump\b0")
                                                        + record("[SNDFiles]/a.wav\x03"),
                                                    &error);
        QVERIFY(odd);
        SoundTable table;
        table.populate(*odd);
        // Index 7 names no file and "x" is no number, so word 0 keeps its label and gets no
        // sounds.
        QCOMPARE(table.row(0).label, QStringLiteral("One"));
        QCOMPARE(table.soundsOf(0), QStringList());
        QCOMPARE(table.row(1).label, QStringLiteral("Pump"));
        QCOMPARE(table.soundsOf(1), QStringList{"/a.wav"});
        // Words missing from the labels record fall back to their default names.
        QCOMPARE(table.row(2).label, QStringLiteral("Two"));
        // A fixed seed makes the 2000 random inputs, each under 64 bytes, the same on every run;
        // any that parse must still populate a table.
        QRandomGenerator random(16);
        for (int i = 0; i < 2000; ++i) {
            QByteArray bytes(int(random.bounded(64)), '\0');
            for (char &b : bytes)
                b = char(random.bounded(256));
            if (const auto d = SoundDefinitionFile::parse(bytes, &error))
                table.populate(*d);
        }
    }

    // A list longer than its record's 16-bit length is refused and the file on disk stays.
    void oversizedRecordLeavesTheFileAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("site.vsf"));
        QString error;
        QVERIFY(SoundDefinitionFile::write(path, SoundTable().definitions(QString()), &error));
        const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        SoundTable big;
        // Each name is 5 + 450 + 4 = 459 characters, and with one in each of 163 slots the file
        // list comes to at least 74817 bytes, past the 65536 a record length can describe.
        const QString longName = QStringLiteral("/snd/") + QString(450, QLatin1Char('n')) + QStringLiteral(".wav");
        for (int w = 0; w < VoiceWords::Count; ++w)
            big.addSoundFile(w, SoundTable::FirstSoundColumn, longName);
        QVERIFY(!SoundDefinitionFile::write(path, big.definitions(QString()), &error));
        QVERIFY2(error.startsWith(QStringLiteral("Unable to access ") + path), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The refused write leaves the earlier file byte for byte as it was.
        QCOMPARE(f.readAll(), before);
        SoundTable wide;
        QVERIFY(wide.addSoundFile(0, SoundTable::FirstSoundColumn, QStringLiteral("/snd/\u0416.wav")));
        // A name holding a character such as U+0416 also makes the write fail.
        QVERIFY(!SoundDefinitionFile::write(path, wide.definitions(QString()), &error));
    }

    void repairFunctions()
    {
        SoundTable table;
        table.addSoundFile(3, SoundTable::FirstSoundColumn, QStringLiteral("/old/three.wav"));
        table.addSoundFile(3, SoundTable::FirstSoundColumn + 1, QStringLiteral("/old/more.wav"));
        // Every sound keeps its file name and moves to the new folder.
        table.replaceFolder(QStringLiteral("/new place"));
        QCOMPARE(table.soundsOf(3), (QStringList{"/new place/three.wav", "/new place/more.wav"}));
        // A file is assigned to the word its base name numbers, whatever the extension's case: 163
        // is past the last word, x1 is no number and a .txt file is no sound, so those three are
        // left out.
        table.assignDefaultFileNames({"/n/0.wav", "/n/143.MP3", "/n/163.wav", "/n/x1.wav", "/n/12.txt"});
        QCOMPARE(table.soundsOf(0), QStringList{"/n/0.wav"});
        QCOMPARE(table.soundsOf(143), QStringList{"/n/143.MP3"});
        // Word 3's earlier sounds are cleared even though no new file names it.
        QCOMPARE(table.soundsOf(3), QStringList());
        QCOMPARE(table.soundsOf(12), QStringList());
    }
};

KORVO_TEST(SoundFilesTest)

#include "tst_soundfiles.moc"
