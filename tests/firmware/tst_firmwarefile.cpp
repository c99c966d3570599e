/*
 * Checks FirmwareFile from both ends: encode turns a HEX image into a keyed .kff container, and
 * LoadKFFFile reads it back, checks it and only then holds the image. The container helper calls
 * modMD5Shell::EncMD5 directly, so tests can choose a signature, keystream mode and key the
 * encoder would not use, or damage the bytes afterwards. Each refused case expects the load to
 * fail, hold no image and show a given message.
 */
#include "FirmwareFile.h"
#include "FirmwareKey.h"
#include "HexText.h"
#include "IniFile.h"
#include "TempHome.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace HexText;

// Firmware files: what the encoder writes, what loading accepts and what it refuses.
class FirmwareFileTest : public QObject
{
    Q_OBJECT

    static const QByteArray &image()
    {
        // Two 16-byte rows from address 0 and the 4-byte row at 0xFF38, built once and shared by
        // every test.
        static const QByteArray hex = row(0, 16, 'a') + row(16, 16, 'b') + row(0xFF38, 4, 'v') + end();
        return hex;
    }

    // Returns the path on success and an empty string when the file cannot be opened, so callers
    // can pass the result straight on.
    static QString write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(bytes);
        return path;
    }

    // A container written directly, for files the encoder would never make.
    static QString container(TempHome &home, const QString &name, const QByteArray &plain, const QByteArray &signature,
                             int mode, const QString &key)
    {
        // The plain image is written beside the container as name.plain for EncMD5 to read.
        const QString plainPath = write(home.path() + name + QStringLiteral(".plain"), plain);
        ContainerVersion version;
        version.signature = signature;
        version.major = 2;
        version.minor = 5;
        version.keystreamMode = quint8(mode);
        const QString path = home.path() + name + QStringLiteral(".kff");
        // The header carries the fake clock's time; an empty path comes back when encoding fails.
        if (!modMD5Shell::EncMD5(*home.program, plainPath, path, key, FirmwareFile::header(home.clock.now()), version))
            return {};
        return path;
    }

    static QStringList filesIn(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

private slots:
    void encodedFileLoadsBack()
    {
        TempHome home;
        const QString hex = write(home.path() + "fw.hex", image());
        QString error;
        QVERIFY2(FirmwareFile::encode(*home.program, hex, home.path() + "fw.kff", 2, 5, error), qPrintable(error));
        // Listed after encoding, so any file the load leaves in the folder would show up in the
        // comparison.
        const QStringList before = filesIn(home.path());

        home.dialogs.answerNext(true);
        FirmwareFile file(*home.program);
        QVERIFY(file.LoadKFFFile(home.path() + "fw.kff"));
        QCOMPARE(file.image(), image());
        QCOMPARE(file.versionText(), QStringLiteral("2.5"));
        QCOMPARE(home.dialogs.shown.back().text,
                 QStringLiteral("Following flash file version detected:\r\n\r\nMajor: 2\r\nMinor: 5\r\n\r\nDo you want to continue?"));
        // The plain image never lands in the program's folder.
        QCOMPARE(filesIn(home.path()), before);

        // No to the version question loads nothing.
        FirmwareFile declined(*home.program);
        QVERIFY(!declined.LoadKFFFile(home.path() + "fw.kff"));
        QVERIFY(!declined.loaded());
    }

    void keyTextComesFromTheOptionsFile()
    {
        TempHome home;
        // With no setting, the key is the built-in text followed by major and minor, here 2 and 5
        // as 25.
        QCOMPARE(FirmwareKey::keyText(*home.program, 2, 5), QString::fromLatin1(FirmwareKey::Default) + "25");
        QCOMPARE(WriteIniValue(FirmwareKey::Section, FirmwareKey::Setting, "qwertyu", home.program->optionsFile()), 1);
        // Major 12 and minor 0 append 120 to the stored letters.
        QCOMPARE(FirmwareKey::keyText(*home.program, 12, 0), QStringLiteral("qwertyu120"));
        // Anything but seven lower-case letters keeps the built-in text.
        QCOMPARE(WriteIniValue(FirmwareKey::Section, FirmwareKey::Setting, "Qwerty1", home.program->optionsFile()), 1);
        QCOMPARE(FirmwareKey::fixedText(*home.program), QString::fromLatin1(FirmwareKey::Default));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        const QString invalid = QString::fromLatin1(FirmwareFile::InvalidFile);
        QTest::newRow("site file signature") << "STE" << invalid;
        QTest::newRow("mode 0, another key") << "mode0-otherkey" << invalid;
        QTest::newRow("mode 2") << "mode2" << invalid;
        QTest::newRow("damaged check value") << "damaged" << invalid;
        QTest::newRow("cut short") << "short" << invalid;
        QTest::newRow("missing") << "missing" << "Unable to access the KFF file. No such file or directory";
        QTest::newRow("bad HEX checksum") << "badhex"
                                          << "The firmware image in badhex.kff cannot be flashed. Line 2 has a wrong "
                                             "checksum.";
    }
    void refused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        TempHome home;
        // Every case is loaded expecting the version 2.5 key; only mode0-otherkey is written under
        // another.
        const QString key = FirmwareKey::keyText(*home.program, 2, 5);
        // Cases that change a container in place keep this path, since container writes to the
        // same name; for missing, nothing is written.
        QString path = home.path() + kind + ".kff";
        if (kind == "STE")
            path = container(home, kind, image(), "STE", 1, key);
        else if (kind == "mode0-otherkey")
            path = container(home, kind, image(), "KFW", 0, "another25");
        else if (kind == "mode2") {
            // The encoder writes no such file: its keystream byte is changed afterwards.
            QFile f(container(home, kind, image(), "KFW", 1, key));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            // The byte five past the KFW signature is set to 2 and the file rewritten in place at
            // the same length.
            bytes[bytes.indexOf("KFW") + 5] = 2;
            f.seek(0);
            f.write(bytes);
        }        else if (kind == "badhex") {
            QByteArray bad = image();
            // One hex digit on the second record line becomes '7' if it was '6', otherwise '6', so
            // it always differs and that line's checksum no longer matches.
            bad[bad.indexOf("\r\n") + 12] = bad.at(bad.indexOf("\r\n") + 12) == '6' ? '7' : '6';
            path = container(home, kind, bad, "KFW", 1, key);
        } else if (kind == "damaged" || kind == "short") {
            QFile f(container(home, kind, image(), "KFW", 1, key));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            // Counts back from the file end past a payload as long as the image and eight more
            // bytes; damaged flips that byte with 0x5A, short cuts the file off there.
            const qsizetype checkValue = bytes.size() - image().size() - 8;
            if (kind == "damaged")
                bytes[checkValue] = char(bytes.at(checkValue) ^ 0x5A);
            else
                bytes.truncate(checkValue);
            f.resize(0);
            f.write(bytes);
        }
        FirmwareFile file(*home.program);
        // Loaded with the version already confirmed, so the last dialog text is the refusal
        // message.
        QVERIFY(!file.LoadKFFFile(path, FirmwareFile::VersionQuestion::Confirmed));
        QVERIFY(!file.loaded());
        QCOMPARE(home.dialogs.lastText(), message);
    }

    // Files written with the older keystream still load.
    void keystreamModeZeroLoads()
    {
        TempHome home;
        // Mode 0 with the right key loads, unlike the mode0-otherkey case.
        const QString path = container(home, "mode0", image(), "KFW", 0, FirmwareKey::keyText(*home.program, 2, 5));
        FirmwareFile file(*home.program);
        QVERIFY(file.LoadKFFFile(path, FirmwareFile::VersionQuestion::Confirmed));
        QCOMPARE(file.image(), image());
    }

    void encoderRefusesWhatCouldNotBeFlashed()
    {
        TempHome home;
        const QString hex = write(home.path() + "fw.hex", row(0, 16, 'a') + row(0x38, 16, 'b') + end());
        QString error;
        QVERIFY(!FirmwareFile::encode(*home.program, hex, home.path() + "fw.kff", 1, 0, error));
        QVERIFY2(error.startsWith("Line 2 would put more than 64 data bytes"), qPrintable(error));
        // A refused encode leaves no output file.
        QVERIFY(!QFile::exists(home.path() + "fw.kff"));
        // A major number of 256 is refused even for a valid image.
        QVERIFY(!FirmwareFile::encode(*home.program, write(home.path() + "ok.hex", image()), home.path() + "x.kff", 256,
                                      0, error));
    }
};

KORVO_TEST(FirmwareFileTest)
#include "tst_firmwarefile.moc"
