/*
 * Checks how SiteFile saves a site as a sealed file under a key and loads it back, building on
 * SiteExport's full text. The fixture gives each test a program with a filled site 0 and a default
 * site 1; a test either saves site 0, loads it into site 1 and compares dumps, or damages the
 * saved bytes and checks that site 1 is left alone. Older forms, namely a header still holding the
 * key and the unsealed form, must still load, and the unsealed one is sealed on its next save.
 * Other tests pin the file permissions, the removal of leftover plain texts, the choice of save
 * path and the refusal of a save started during another.
 */
#include "SiteExport.h"
#include "SiteFields.h"
#include "SiteFile.h"
#include "IniFile.h"
#include "modMD5Shell.h"
#include "TempHome.h"
#include "TestRegistry.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The key every save and load uses unless a test means to use another.
const QString Key = QStringLiteral("Secret-Key-1");

// Returns an empty array when the file cannot be opened, so content checks on a missing file fail.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A program with two sites, the first filled with values of its own.
struct Fixture
{
    // Copies a seed-3 site into site 0 only; site 1 stays as the program created it and serves as
    // the target of loads.
    Fixture()
    {
        home.program->resizeSiteTables(2);
        SiteData site;
        SiteFields::fillEveryField(site, 3);
        home.program->siteData(0).record = site.record;
        home.program->siteData(0).eeprom = site.eeprom;
        home.program->siteData(0).seeprom = site.seeprom;
    }
    QStringList dump(int index) const { return SiteFields::dump(exporter.siteData(index)); }

    TempHome home;
    // Members are built in declaration order: home comes first because exporter takes its program,
    // and files takes both.
    SiteExport exporter{*home.program};
    SiteFile files{*home.program, exporter};
};

} // namespace

class SiteFileTest : public QObject
{
    Q_OBJECT

private slots:
    void saveAndLoad();
    void headerHoldsNoKey();
    void olderHeaderWithTheKeyStillLoads();
    void oldFormLoadsAndIsSavedSealed();
    void refusedFiles_data();
    void refusedFiles();
    void onlyStalePlainTextsAreRemoved();
    void savePath();
    void filesWithSecretsAreForTheirOwnerOnly();
};

// Site files, exports, the plain text of a site file and the INI files (the options above all)
// hold secrets; a loose umask must not open them to other users.
void SiteFileTest::filesWithSecretsAreForTheirOwnerOnly()
{
    Fixture f;
    // umask 0 leaves every permission bit open, so any owner-only mode must come from the code
    // that writes each file.
    const mode_t umaskBefore = ::umask(0);
    const QString site = f.home.path() + "site.ste";
    QVERIFY(f.files.SaveSite(0, site, Key));
    const QString exported = f.home.path() + "export.txt";
    QVERIFY(f.exporter.ExportSite(true, exported, 0, false));
    const QString enciphered = f.home.path() + "export.enc";
    // Enciphers the export and deciphers it again to produce the plain text file checked below.
    QVERIFY(modMD5Shell::EncMD5(*f.home.program, exported, enciphered, Key, {}, ContainerVersion{"KFW", 1, 0, 1}));
    const QString plain = f.home.path() + "plain.txt";
    QVERIFY(modMD5Shell::DecMD5(*f.home.program, enciphered, plain, Key, {}));
    const QString options = f.home.program->optionsFile();
    // Writes one value so that the options file exists under the open umask.
    QCOMPARE(WriteIniValue("KorvoController", "Probe", "1", options), qint16(1));
    ::umask(umaskBefore);
    // Any group or other bit on a checked file fails the test; the umask is restored before this
    // check, so a failure does not leave it at 0.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    for (const QString &path : {site, exported, plain, options}) {
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QVERIFY2(!(QFileInfo(path).permissions() & others), qPrintable(path));
    }
}

void SiteFileTest::saveAndLoad()
{
    Fixture f;
    // The in-progress property must turn true and then false, once each, around a save.
    QSignalSpy progress(&f.files, &SiteFile::MD5ENC_InProgressChanged);
    const QString path = f.home.path() + "pump.ste";
    QVERIFY(f.files.SaveSite(0, path, Key));
    QCOMPARE(progress.count(), 2);
    QCOMPARE(progress.at(0).first().toBool(), true);
    QCOMPARE(progress.at(1).first().toBool(), false);
    QVERIFY(!f.files.MD5ENC_InProgress());
    // A successful save records the path in the site.
    QCOMPARE(f.home.program->siteData(0).record.SiteFile, path);

    // Loading into site 1 gives a dump equal to site 0's and shows no dialog.
    QCOMPARE(f.files.LoadSite(1, path, Key), SiteFile::LoadResult::Loaded);
    QCOMPARE(f.dump(1), f.dump(0));
    QCOMPARE(f.home.dialogs.shown.size(), size_t(0));
    // Nothing of the plain text is left beside the file.
    QCOMPARE(QDir(f.home.path()).entryList({"*.tmp"}, QDir::Files), QStringList());

    // Saving again replaces the file; the old one is never left half written.
    f.home.program->siteData(0).seeprom.SiteLabel = QStringLiteral("Renamed");
    // Only the label changed, so finding it in site 1 proves that the second save replaced the
    // file.
    QVERIFY(f.files.SaveSite(0, path, Key));
    QCOMPARE(f.files.LoadSite(1, path, Key), SiteFile::LoadResult::Loaded);
    QCOMPARE(f.home.program->siteData(1).seeprom.SiteLabel, QStringLiteral("Renamed"));
}

void SiteFileTest::headerHoldsNoKey()
{
    Fixture f;
    const QString path = f.home.path() + "a.ste";
    QVERIFY(f.files.SaveSite(0, path, Key));
    const QByteArray bytes = readAll(path);
    // The header carries the title text in the clear, but neither the key nor its base64 form.
    QVERIFY(bytes.contains(SiteFile::HeaderTitle));
    QVERIFY(!bytes.contains(Key.toLatin1()));
    QVERIFY(!bytes.contains(Key.toLatin1().toBase64()));
    // This is the version record current saves write; refusedFiles works out the layout from it.
    QVERIFY(bytes.contains(QByteArray("STE\x02\0\x01", 6)));
    // Another installation's key opens nothing.
    QCOMPARE(f.files.LoadSite(1, path, QStringLiteral("Other-Key")), SiteFile::LoadResult::WrongKey);
}

void SiteFileTest::olderHeaderWithTheKeyStillLoads()
{
    Fixture f;
    const QString path = f.home.path() + "old.ste";
    // Sets the path before exporting so the text itself carries it, then seals the text by hand
    // with the key's base64 in header text 5 and version 0.
    f.home.program->siteData(0).record.SiteFile = path;
    QByteArray text = f.exporter.exportText(true, 0, false);
    QBuffer plain(&text);
    plain.open(QIODevice::ReadOnly);
    ContainerHeader header;
    header.texts[0] = SiteFile::HeaderTitle;
    header.texts[1] = "12/12/2026 10:00:00";
    header.texts[5] = Key.toLatin1().toBase64();
    QByteArray file;
    QBuffer out(&file);
    out.open(QIODevice::WriteOnly);
    QVERIFY(modMD5Shell::WriteContainer(plain, out, Key.toLatin1(), header, ContainerVersion{"STE", 0, 0, 1}, 12345));
    writeFile(path, file);

    QCOMPARE(f.files.LoadSite(1, path, Key), SiteFile::LoadResult::Loaded);
    QCOMPARE(f.dump(1), f.dump(0));
    // Loading sets site 1's path to the stored one.
    QCOMPARE(f.home.program->siteData(1).record.SiteFile, path);
    QCOMPARE(f.files.LoadSite(1, path, QStringLiteral("Other-Key")), SiteFile::LoadResult::WrongKey);
}

// A file saved by the program before site files were sealed.
void SiteFileTest::oldFormLoadsAndIsSavedSealed()
{
    Fixture f;
    const QString key = QStringLiteral("Old-Form-Key-1");
    const QString path = f.home.path() + "old-form.ste";
    QVERIFY(QFile::copy(QStringLiteral(KORVO_TEST_FIXTURES "/old-form.ste"), path));
    // The fixture is in the unsealed form, which carries a "PBKDF2-SHA256$" marker.
    QVERIFY(readAll(path).contains("PBKDF2-SHA256$"));
    // A wrong key is refused in this form too.
    QCOMPARE(f.files.LoadSite(1, path, QStringLiteral("Other-Key")), SiteFile::LoadResult::WrongKey);

    QCOMPARE(f.files.LoadSite(1, path, key), SiteFile::LoadResult::Loaded);
    QCOMPARE(f.home.program->siteData(1).seeprom.SiteLabel, QStringLiteral("Sim Korvo-8"));
    // A successful load logs that the file is unsealed and will be sealed on save.
    QCOMPARE(f.home.program->messageLog().rows().back().message,
             path + QStringLiteral(" is in the older, unsealed form; saving the site seals it."));
    const QStringList loaded = f.dump(1);

    // Saving over the same path writes the sealed form: the current version record is present and
    // the marker is gone.
    QVERIFY(f.files.SaveSite(1, path, key));
    const QByteArray sealed = readAll(path);
    QVERIFY(sealed.contains(QByteArray("STE\x02\0\x01", 6)));
    QVERIFY(!sealed.contains("PBKDF2-SHA256$"));
    // A second fixture loads the resaved file with the same result and logs nothing, since the
    // file is no longer unsealed.
    Fixture other;
    QCOMPARE(other.files.LoadSite(1, path, key), SiteFile::LoadResult::Loaded);
    QCOMPARE(other.dump(1), loaded);
    QVERIFY(other.home.program->messageLog().rows().empty());
}

void SiteFileTest::refusedFiles_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");

    // Files that are not site files at all are logged quietly; a wrong key or a damaged sealed
    // file shows a critical dialog starting with these texts.
    const auto invalid = QStringLiteral("Not a valid Site Configuration File");
    const auto wrongKey = QStringLiteral("Invalid security key.  Contact the administrator.  Switching to defaults.");
    const auto unable = QStringLiteral("Unable to import ");
    QTest::newRow("firmware container") << "KFW" << int(SiteFile::LoadResult::NotSiteFile) << invalid;
    QTest::newRow("cut inside the header") << "cut-header" << int(SiteFile::LoadResult::NotSiteFile) << invalid;
    QTest::newRow("foreign file") << "foreign" << int(SiteFile::LoadResult::NotSiteFile) << invalid;
    QTest::newRow("empty file") << "empty" << int(SiteFile::LoadResult::NotSiteFile) << invalid;
    QTest::newRow("other key") << "key" << int(SiteFile::LoadResult::WrongKey) << wrongKey;
    QTest::newRow("changed header text") << "header-text" << int(SiteFile::LoadResult::ImportFailed) << unable;
    // A changed salt makes the key check fail, so it reads as a wrong key, unlike the later
    // changes, which fail the import.
    QTest::newRow("changed salt") << "salt" << int(SiteFile::LoadResult::WrongKey) << wrongKey;
    QTest::newRow("changed stream header") << "stream-header" << int(SiteFile::LoadResult::ImportFailed) << unable;
    QTest::newRow("changed body byte") << "body" << int(SiteFile::LoadResult::ImportFailed) << unable;
    QTest::newRow("changed last byte") << "last" << int(SiteFile::LoadResult::ImportFailed) << unable;
    QTest::newRow("cut inside the body") << "cut-body" << int(SiteFile::LoadResult::ImportFailed) << unable;
    QTest::newRow("bytes added") << "appended" << int(SiteFile::LoadResult::ImportFailed) << unable;
    QTest::newRow("a cost of a terabyte") << "cost" << int(SiteFile::LoadResult::ImportFailed) << unable;
}

void SiteFileTest::refusedFiles()
{
    QFETCH(QString, damage);
    QFETCH(int, result);
    QFETCH(QString, message);

    Fixture f;
    const QString path = f.home.path() + "s.ste";
    // The "key" row saves under another key, so loading with Key is the mismatch.
    QVERIFY(f.files.SaveSite(0, path, damage == "key" ? QStringLiteral("Other-Key") : Key));
    QByteArray bytes = readAll(path);
    const qsizetype versionAt = bytes.indexOf(QByteArray("STE\x02\0\x01", 6), 0);
    // The offsets below count from this record, which must come after the header texts.
    QVERIFY(versionAt > 0);
    // After the version record: salt 16, passes 4, memory 4, key check 16, stream header 24,
    // then each chunk's length and sealed bytes.
    const qsizetype saltAt = versionAt + 12;
    // The first chunk starts 64 bytes past the salt: 16 + 4 + 4 + 16 + 24.
    const qsizetype chunkAt = saltAt + 16 + 4 + 4 + 16 + 24;
    // Flipping bit 6 of one byte changes the file without changing its length.
    auto flip = [&bytes](qsizetype at) { bytes[at] = char(bytes[at] ^ 0x40); };
    if (damage == "KFW")
        bytes.replace(versionAt, 3, "KFW");
    else if (damage == "cut-header")
        bytes.truncate(versionAt - 5);
    else if (damage == "foreign")
        bytes = "[WORKSPACE]\r\nSites=2\r\n";
    else if (damage == "empty")
        bytes.clear();
    else if (damage == "header-text")
        bytes.replace(bytes.indexOf("KORVO-8"), 7, "KORVO-9");
    else if (damage == "salt")
        flip(saltAt + 3);
    else if (damage == "stream-header")
        flip(chunkAt - 5);
    else if (damage == "body")
        flip(chunkAt + 4 + 100);
    else if (damage == "last")
        flip(bytes.size() - 1);
    else if (damage == "cut-body")
        bytes.chop(5);
    else if (damage == "appended")
        bytes += QByteArray(4, '\0');
    else if (damage == "cost")
        bytes.replace(saltAt + 20, 4, "\xff\xff\xff\x3f");
    // Writes the damaged bytes over the sound file; "cut-header" keeps only the bytes up to five
    // before the version record, "body" hits byte 100 of the first chunk after its 4-byte length,
    // and "cost" puts a huge value in the memory field at salt + 20.
    writeFile(path, bytes);

    const QStringList before = f.dump(1);
    const QString pathBefore = f.home.program->siteData(1).record.SiteFile;
    // Whatever the failure, site 1's fields and recorded path must be as before.
    QCOMPARE(int(f.files.LoadSite(1, path, Key)), result);
    QCOMPARE(f.dump(1), before);
    QCOMPARE(f.home.program->siteData(1).record.SiteFile, pathBefore);
    // Not-a-site-file results go to the message log under the source "Main" with no dialog, while
    // the others show one critical dialog.
    if (result == int(SiteFile::LoadResult::NotSiteFile)) {
        QCOMPARE(f.home.program->messageLog().rows().back().message, message);
        QCOMPARE(f.home.program->messageLog().rows().back().source, QStringLiteral("Main"));
        QCOMPARE(f.home.dialogs.shown.size(), size_t(0));
    } else {
        QCOMPARE(f.home.dialogs.shown.size(), size_t(1));
        QVERIFY(f.home.dialogs.lastText().startsWith(message));
        QCOMPARE(f.home.dialogs.shown.back().icon, Dialogs::Icon::Critical);
    }
}

void SiteFileTest::onlyStalePlainTextsAreRemoved()
{
    Fixture f;
    const QString path = f.home.path() + "s.ste";
    QVERIFY(f.files.SaveSite(0, path, Key));
    // Four leftover .tmp files sit beside the site; loading removes "temp.tmp" and "4711.tmp" and
    // keeps "notes.tmp" and "12345.tmp".
    for (const char *name : {"temp.tmp", "4711.tmp", "notes.tmp", "12345.tmp"})
        writeFile(f.home.path() + name, "x");
    QCOMPARE(f.files.LoadSite(1, path, Key), SiteFile::LoadResult::Loaded);
    QCOMPARE(QDir(f.home.path()).entryList({"*.tmp"}, QDir::Files, QDir::Name),
             (QStringList{"12345.tmp", "notes.tmp"}));
    // Outside the program's folders nothing is touched.
    QTemporaryDir downloads;
    // A copy in a folder outside the program's own, next to a "temp.tmp" that must survive the
    // load.
    const QString outside = downloads.filePath("s.ste");
    QVERIFY(QFile::copy(path, outside));
    writeFile(downloads.filePath("temp.tmp"), "someone else's");
    QCOMPARE(f.files.LoadSite(1, outside, Key), SiteFile::LoadResult::Loaded);
    QVERIFY(QFile::exists(downloads.filePath("temp.tmp")));
    // A missing file and an empty path both give NoFile.
    QCOMPARE(f.files.LoadSite(1, f.home.path() + "missing.ste", Key), SiteFile::LoadResult::NoFile);
    QCOMPARE(f.files.LoadSite(1, QString(), Key), SiteFile::LoadResult::NoFile);
}

void SiteFileTest::savePath()
{
    Fixture f;
    SiteRecord &record = f.home.program->siteData(1).record;
    record.SiteFile.clear();
    // With no path recorded, a dialog is needed and the site label is proposed as the name.
    QVERIFY(SiteFile::needsSaveDialog(record, true));
    QCOMPARE(f.files.proposedSaveName(1), f.home.program->siteData(1).seeprom.SiteLabel);

    record.SiteFile = f.home.path() + "later.ste";
    QVERIFY(SiteFile::needsSaveDialog(record, true)); // the file is not there yet
    QCOMPARE(f.files.proposedSaveName(1), record.SiteFile);
    QVERIFY(f.files.SaveSite(1, record.SiteFile, Key));
    // Once the file exists and the flag is true, no dialog is needed; with the flag false, a
    // dialog is asked for all the same.
    QVERIFY(!SiteFile::needsSaveDialog(record, true));
    QVERIFY(SiteFile::needsSaveDialog(record, false));

    QVERIFY(!f.files.SaveSite(1, QString(), Key)); // dialog cancelled

    // A save started while one is running (from a timer during the cipher's yields) is refused.
    bool secondSaved = true;
    // secondSaved starts true and tried starts false, so the checks after the save prove that the
    // nested call ran and was refused.
    bool tried = false;
    // The progress callback runs during the save; on its first call it starts a second save of
    // site 0, which must be refused while the first is in progress.
    QVERIFY(f.files.SaveSite(1, record.SiteFile, Key, [&](double) {
        if (!tried) {
            tried = true;
            QVERIFY(f.files.MD5ENC_InProgress());
            secondSaved = f.files.SaveSite(0, f.home.path() + "second.ste", Key);
        }
    }));
    QVERIFY(tried);
    QVERIFY(!secondSaved);
    QVERIFY(!QFile::exists(f.home.path() + "second.ste"));
    const QString pathBefore = f.home.program->siteData(0).record.SiteFile;
    // A save into a missing folder fails, writes nothing and leaves site 0's recorded path as it
    // was.
    QVERIFY(!f.files.SaveSite(0, f.home.path() + "no-such-folder/x.ste", Key));
    QVERIFY(!QFile::exists(f.home.path() + "no-such-folder/x.ste"));
    QCOMPARE(f.home.program->siteData(0).record.SiteFile, pathBefore); // a failed save names no file
}

KORVO_TEST(SiteFileTest)
#include "tst_sitefile.moc"
