/*
 * Checks the site export text, a run of records that each hold a two-byte little-endian length
 * followed by a bracketed key and its value, by reading it back into another site or the same one.
 * The helpers build and split such texts by hand, so the tests can check the byte layout, feed
 * older or damaged texts and compare single values. Each test gets a fresh TempHome whose program
 * holds the site tables, a SiteExport works on that program, and SiteFields fills and dumps whole
 * sites for comparison. ExportSite and ImportSite work on files and may report through the home's
 * dialogs, while exportText and importText work on texts in memory; their flags choose a full or a
 * plain transfer, the site index and events only.
 */
#include "ExportFields.h"
#include "ExportValue.h"
#include "SiteExport.h"
#include "SiteFields.h"
#include "TempHome.h"
#include "TestRegistry.h"

#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>
#include <clocale>
#include <string>

namespace {

// Wraps one record the way the export writes it: the length field holds the text size minus one,
// so "[PortNum]7", which is 10 bytes, gets the bytes 09 00. The text must hold at least one byte
// and at most 65536 bytes for the quint16 to carry its length.
QByteArray record(const QByteArray &text)
{
    char length[2];
    qToLittleEndian(quint16(text.size() - 1), length);
    return QByteArray(length, 2) + text;
}

// The records of an export text as key -> value, in order.
QList<std::pair<QByteArray, QByteArray>> records(const QByteArray &text)
{
    QList<std::pair<QByteArray, QByteArray>> out;
    // Stops once fewer than two bytes remain, so a trailing single byte is ignored rather than
    // read as a length.
    for (qsizetype pos = 0; pos + 2 <= text.size();) {
        // Adds back the one that record() takes off; a length that runs past the end just yields a
        // shorter record from mid().
        const qsizetype n = qFromLittleEndian<quint16>(text.constData() + pos) + 1;
        const QByteArray r = text.mid(pos + 2, n);
        // A record with no ']' gives close = -1, so its key is empty and the whole record becomes
        // the value; any bytes before '[' stay at the front of the key here.
        const qsizetype close = r.indexOf(']');
        out.append({r.left(close + 1), r.mid(close + 1)});
        pos += 2 + n;
    }
    return out;
}

// Returns the value of the first record whose key matches exactly, brackets included, or an empty
// array when there is none.
QByteArray valueOf(const QByteArray &text, const QByteArray &key)
{
    for (const auto &[k, v] : records(text)) {
        if (k == key)
            return v;
    }
    return {};
}

// Builds a site with every field set by SiteFields from the seed; the tests use seeds 1 and 50 so
// source and target sites carry values of their own.
SiteData filledSite(int seed)
{
    SiteData site;
    SiteFields::fillEveryField(site, seed);
    return site;
}

// Copies the three parts of a site into the program's table at index, which must already exist;
// tests call resizeSiteTables first when they use index 1.
void put(Program &program, int index, const SiteData &site)
{
    program.siteData(index).record = site.record;
    program.siteData(index).eeprom = site.eeprom;
    program.siteData(index).seeprom = site.seeprom;
}

// Writes raw bytes for the import tests; a failed open is reported by QVERIFY, which returns from
// this helper only.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// A Qt test class in which each private slot is one test, and each X_data slot supplies the rows
// for the table-driven slot X.
class SiteExportTest : public QObject
{
    Q_OBJECT

private slots:
    // A number is taken only when the field's type holds it; 2^63 is the first 64-bit value
    // past the range, and the nearest double to the largest qint64.
    void wholeNumbersFitTheirField()
    {
        // Starts at 7 so the refused conversions below can be seen to leave the target untouched.
        qint64 wide = 7;
        QVERIFY(!ExportValue::toInteger(9223372036854775808.0, wide));
        QVERIFY(!ExportValue::toInteger(double(std::numeric_limits<qint64>::max()), wide));
        QCOMPARE(wide, qint64(7));
        // -2^63 is exactly qint64's lowest value, so the bounds are asymmetric: the negative one
        // is accepted where the positive one is not.
        QVERIFY(ExportValue::toInteger(-9223372036854775808.0, wide));
        QCOMPARE(wide, std::numeric_limits<qint64>::lowest());
        // 2^53 lies inside the range and is exactly representable, so it is taken.
        QVERIFY(ExportValue::toInteger(9007199254740992.0, wide));
        quint64 unsignedWide = 0;
        // 2^64 and -1 both fall outside quint64.
        QVERIFY(!ExportValue::toInteger(18446744073709551616.0, unsignedWide));
        QVERIFY(!ExportValue::toInteger(-1.0, unsignedWide));
        qint16 narrow = 0;
        QVERIFY(ExportValue::toInteger(32767.4, narrow));
        QCOMPARE(narrow, qint16(32767));
        // 32767.4 is taken as 32767 but 32767.5 is refused, so the value is rounded to the nearest
        // whole number before the range check rather than truncated.
        QVERIFY(!ExportValue::toInteger(32767.5, narrow));
        QVERIFY(ExportValue::toInteger(-32768.0, narrow));
        // NaN fits no integer and is refused.
        QVERIFY(!ExportValue::toInteger(std::nan(""), narrow));
    }
    void fullExportReadsBackEqual();
    void plainExportKeepsPathAndSecrets();
    void eventsOnly();
    void recordLayout();
    void realsUseAPointWhateverTheLocale();
    void actionsKeepEveryByte();
    void olderTextsStillImport();
    void valueForms_data();
    void valueForms();
    void damagedTextsChangeNothing_data();
    void damagedTextsChangeNothing();
    void unreadableFile();
};

void SiteExportTest::fullExportReadsBackEqual()
{
    // Site 0 is exported in full and read into site 1 of the same program, so the two dumps must
    // match field by field.
    TempHome home;
    Program &program = *home.program;
    program.resizeSiteTables(2);
    put(program, 0, filledSite(1));
    SiteExport exporter(program);
    // Spies on siteImported to check that the import reports once, carrying the index of the site
    // it wrote.
    QSignalSpy imported(&exporter, &SiteExport::siteImported);

    const QString file = home.path() + "full.txt";
    // The first flag asks for a full export, the third argument is the site index, and the last
    // flag keeps all fields rather than only events.
    QVERIFY(exporter.ExportSite(true, file, 0, false));
    QVERIFY(exporter.ImportSite(true, file, 1, false));
    QCOMPARE(SiteFields::dump(exporter.siteData(1)), SiteFields::dump(exporter.siteData(0)));
    QCOMPARE(imported.count(), 1);
    QCOMPARE(imported.first().first().toInt(), 1);
    // Full transfers are quiet: the site file reports for itself.
    QCOMPARE(home.dialogs.shown.size(), size_t(0));
}

void SiteExportTest::plainExportKeepsPathAndSecrets()
{
    TempHome home;
    Program &program = *home.program;
    program.resizeSiteTables(2);
    put(program, 0, filledSite(1));
    put(program, 1, filledSite(50));
    // Takes site 1's values before the import through a throwaway SiteExport, since the import
    // below writes into the same table.
    const SiteData before = SiteExport(program).siteData(1);
    SiteExport exporter(program);

    const QString file = home.path() + "plain.txt";
    // A plain export shows a dialog, unlike a full one.
    QVERIFY(exporter.ExportSite(false, file, 0, false));
    QCOMPARE(home.dialogs.lastText(), QStringLiteral("Export successful"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The plain text must carry neither the site file path nor any of the password and mail-token
    // fields.
    for (const QByteArray key : {"[SiteFile]", "[DTMFPW]", "[SERIALPW]", "[SMTPInfo.AuthPW]",
                                 "[SMTPInfo.OAuthTokenFile]", "[SMTPInfo.OAuthTokenCommand]"})
        QVERIFY2(!text.contains(key), key.constData());

    // Importing the plain text into site 1 keeps site 1's own path and secrets while taking the
    // other fields, shown here by the meter labels from site 0.
    QVERIFY(exporter.ImportSite(false, file, 1, false));
    QCOMPARE(home.dialogs.lastText(), QStringLiteral("Import Successful."));
    const SiteData after = exporter.siteData(1);
    QCOMPARE(after.record.SiteFile, before.record.SiteFile);
    QCOMPARE(after.eeprom.DTMFPW, before.eeprom.DTMFPW);
    QCOMPARE(after.eeprom.SERIALPW, before.eeprom.SERIALPW);
    QCOMPARE(after.record.SMTPInfo.AuthPW, before.record.SMTPInfo.AuthPW);
    QCOMPARE(after.record.SMTPInfo.OAuthTokenFile, before.record.SMTPInfo.OAuthTokenFile);
    QCOMPARE(after.record.SMTPInfo.OAuthTokenCommand, before.record.SMTPInfo.OAuthTokenCommand);
    QCOMPARE(after.seeprom.MeterLabels, program.siteData(0).seeprom.MeterLabels);
}

void SiteExportTest::eventsOnly()
{
    TempHome home;
    Program &program = *home.program;
    program.resizeSiteTables(2);
    put(program, 0, filledSite(1));
    put(program, 1, filledSite(50));
    SiteExport exporter(program);
    // Dump of site 1 before any import, the reference for every non-event line below.
    const QStringList other = SiteFields::dump(exporter.siteData(1));

    // With the last flag set, the export holds only the version, [EVENTS], [ACTIONS] and the
    // per-event records, in exactly this order.
    const QByteArray text = exporter.exportText(false, 0, true);
    QList<QByteArray> keys;
    for (const auto &[k, v] : records(text))
        keys << k;
    QCOMPARE(keys, (QList<QByteArray>{"[EXPVERSION]", "[EVENTS]", "[ACTIONS]", "[Enabled]", "[Duration]", "[Period]",
                                      "[TimeDate]", "[Action]"}));

    // A full text read as events only still changes nothing but the events.
    QVERIFY(exporter.importText(false, exporter.exportText(true, 0, false), 1, true));
    const SiteData after = exporter.siteData(1);
    const QStringList now = SiteFields::dump(after);
    // Compares line by line, which relies on dump listing the fields in the same order for both
    // sites; lines starting with "event." are the only ones allowed to change.
    for (int i = 0; i < now.size(); ++i) {
        if (now[i].startsWith(QLatin1String("event.")))
            continue;
        QCOMPARE(now[i], other[i]);
    }
    // Event 3's action bytes and period must now be site 0's, which shows the events were taken.
    QCOMPARE(SiteFields::text(after.seeprom.Events[3].Action), SiteFields::text(program.siteData(0).seeprom.Events[3].Action));
    QCOMPARE(after.seeprom.Events[3].Period, program.siteData(0).seeprom.Events[3].Period);
}

void SiteExportTest::recordLayout()
{
    TempHome home;
    Program &program = *home.program;
    SEEPromImage &labels = program.siteData(0).seeprom;
    // Three labels probe the 16-byte slot: one exactly full, one short and padded, and one a
    // character too long.
    labels.MeterLabels[0] = QStringLiteral("ExactlySixteen!!");
    labels.MeterLabels[1] = QStringLiteral("Pump");
    labels.MeterLabels[2] = QStringLiteral("Seventeen chars!!");
    // Pads the message so that the whole record, key plus value, is 300 bytes and its stored
    // length, 299, needs both bytes.
    program.siteData(0).record.SMTPInfo.AdditionalMsg = QString(300 - int(strlen("[SMTPInfo.AdditionalMsg]")), 'x');
    SiteExport exporter(program);
    const QByteArray text = exporter.exportText(false, 0, false);

    // Nothing before, between or after the records; the first is the version.
    QCOMPARE(text.left(3), QByteArray("\x0c\x00[", 3));
    // The first record, "[EXPVERSION]" plus one byte, is 13 bytes, hence the 0x0c 0x00 length
    // checked above; its value is the format version as one raw byte.
    QCOMPARE(valueOf(text, "[EXPVERSION]"), QByteArray(1, char(ExportFields::FormatVersion)));
    // The two bytes just before a key are that record's little-endian length.
    const qsizetype at = text.indexOf("[SMTPInfo.AdditionalMsg]");
    QCOMPARE(quint8(text[at - 2]), quint8(43)); // 299 = 256 + 43
    QCOMPARE(quint8(text[at - 1]), quint8(1));

    const QByteArray meterLabels = valueOf(text, "[MeterLabels]");
    // Labels are written as 32 fixed slots of 16 bytes, short ones padded with NUL and long ones
    // cut, so the first three slots give the 48 bytes compared.
    QCOMPARE(meterLabels.size(), 32 * 16);
    QCOMPARE(meterLabels.left(48), QByteArray("ExactlySixteen!!Pump\0\0\0\0\0\0\0\0\0\0\0\0Seventeen chars!", 48));
    // Phone names likewise take a fixed 20 * 32 bytes.
    QCOMPARE(valueOf(text, "[PhoneNames]").size(), 20 * 32);
    // Empty text fields joined by the \x03 separator: the 32 by 20 table gives 640 empty fields
    // and so 639 separators.
    QCOMPARE(valueOf(text, "[SMTPInfo.ChanCombinedInfo]"), QByteArray(639, '\x03'));
    QCOMPARE(valueOf(text, "[SMTPInfo.CombinedInfo]"), QByteArray(49, '\x03'));
    // These are the values of the untouched site as the export writes them.
    QCOMPARE(valueOf(text, "[AlarmDisplay.InMeters]"), QByteArray(32, '1'));
    QCOMPARE(valueOf(text, "[DialOutEnabled]"), QByteArray("1"));
    QCOMPARE(valueOf(text, "[DTMFInactivityTMR]"), QByteArray("120"));
    // No restriction pairs, no restriction records.
    QVERIFY(!text.contains("[UserRestrictions."));

    program.resizeSiteTables(2);
    // Reading the text back gives the labels as stored, with the long one cut to 16 characters.
    QVERIFY(exporter.importText(false, text, 1, false));
    QCOMPARE(program.siteData(1).seeprom.MeterLabels[0], QStringLiteral("ExactlySixteen!!"));
    QCOMPARE(program.siteData(1).seeprom.MeterLabels[1], QStringLiteral("Pump"));
    QCOMPARE(program.siteData(1).seeprom.MeterLabels[2], QStringLiteral("Seventeen chars!"));
}

void SiteExportTest::realsUseAPointWhateverTheLocale()
{
    // Saves both Qt's default locale and the C library's, since a number formatter could follow
    // either.
    const QLocale saved;
    const std::string savedC = setlocale(LC_ALL, nullptr);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // setlocale returns null when the machine lacks this locale, and the test then goes on with
    // Qt's default alone.
    setlocale(LC_ALL, "de_DE.UTF-8"); // where the machine has it
    // Confirms that the locale really writes a comma, so the checks for a point below mean
    // something.
    QCOMPARE(QLocale().toString(0.25), QStringLiteral("0,25"));
    TempHome home;
    Program &program = *home.program;
    program.siteData(0).eeprom.SilThrLevel = 0.25f;
    program.siteData(0).eeprom.MeterScalar[0] = 1.5e-7f;
    program.siteData(0).eeprom.MeterScalar[1] = 3e20f;
    program.siteData(0).seeprom.MeterMaxScale[0] = 0.1f;
    SiteExport exporter(program);
    const QByteArray text = exporter.exportText(false, 0, false);
    // Restores both locales right after the export, before any check that could end the test
    // early.
    QLocale::setDefault(saved);
    setlocale(LC_ALL, savedC.c_str());

    // Reals are written with a point and in a short form, so 1.5e-7 becomes "1.5e-07" and 3e20
    // becomes "3e+20", with array members joined by '|'.
    QCOMPARE(valueOf(text, "[SilThrLevel]"), QByteArray("0.25"));
    QVERIFY(valueOf(text, "[MeterScalar]").startsWith("1.5e-07|3e+20|0|"));
    QVERIFY(valueOf(text, "[MeterMaxScale]").startsWith("0.1|12|"));
    program.resizeSiteTables(2);
    // The import must give back exactly the same floats, not merely close ones.
    QVERIFY(exporter.importText(false, text, 1, false));
    QCOMPARE(program.siteData(1).eeprom.MeterScalar[0], 1.5e-7f);
    QCOMPARE(program.siteData(1).seeprom.MeterMaxScale[0], 0.1f);
}

void SiteExportTest::actionsKeepEveryByte()
{
    TempHome home;
    Program &program = *home.program;
    program.resizeSiteTables(2);
    auto &events = program.siteData(0).seeprom.Events;
    // Fills 128 events of 14 bytes each with a counting pattern that wraps at 256, so every byte
    // value appears.
    for (int e = 0; e < 128; ++e) {
        for (int i = 0; i < 14; ++i)
            events[size_t(e)].Action[size_t(i)] = quint8((e * 14 + i) % 256);
    }
    // Event 9 is all 124, the code of '|', and event 10 is all NUL; these are the two separators
    // of older texts and must pass through as data.
    events[9].Action.fill(124);
    events[10].Action.fill(0);
    SiteExport exporter(program);
    const QByteArray text = exporter.exportText(false, 0, true);
    // The current form stores the actions back to back with no separator, 14 bytes for each of the
    // 128 events.
    QCOMPARE(valueOf(text, "[Action]").size(), 128 * 14);
    QVERIFY(exporter.importText(false, text, 1, true));
    for (int e = 0; e < 128; ++e)
        QCOMPARE(SiteFields::text(program.siteData(1).seeprom.Events[size_t(e)].Action),
                 SiteFields::text(events[size_t(e)].Action));
}

void SiteExportTest::olderTextsStillImport()
{
    TempHome home;
    Program &program = *home.program;
    SiteExport exporter(program);
    // The version 1 form of the actions: 128 parts of 14 bytes joined by '|', with only event 2
    // nonzero.
    QByteArray joinedActions;
    for (int e = 0; e < 128; ++e)
        joinedActions += QByteArray(14, char(e == 2 ? 200 : 0)) + (e < 127 ? "|" : "");
    // The form without a version record: two parts joined by a NUL byte.
    QByteArray nulJoined = QByteArray(14, '\x07') + QByteArray(1, '\0') + QByteArray(14, '\x08');
    // Relay bytes with bit 7 set in the first and clear in the second, so an inversion shows in
    // both directions.
    const QByteArray relays = QByteArray("\x81\x05", 2);

    // Version 1, events joined by "|": relay bytes as they stand.
    QByteArray v1 = record(QByteArray("[EXPVERSION]\x01")) + record("[ACTIONS]14") + record("[Action]" + joinedActions)
                    + record("[LowRelayNC]" + relays) + record("[PortNum]7") + record("[Logs.SWLogFormat2]<td>");
    QVERIFY(exporter.importText(false, v1, 0, false));
    const SEEPromImage &l = program.siteData(0).seeprom;
    // Event 2 ends with 200 and event 3 starts with 0, so the parts landed on the right events.
    QCOMPARE(l.Events[2].Action[13], quint8(200));
    QCOMPARE(l.Events[3].Action[0], quint8(0));
    QCOMPARE(l.LowRelayNC[0], quint8(0x81));
    QCOMPARE(l.LowRelayNC[1], quint8(0x05));
    // The older keys "[PortNum]" and "[Logs.SWLogFormat2]" still reach Ser.PortNum and
    // SWLogFormat[2].
    QCOMPARE(program.siteData(0).record.Ser.PortNum, quint8(7));
    QCOMPARE(program.siteData(0).record.Logs.SWLogFormat[2], QStringLiteral("<td>"));

    // No version record: bit 7 of every auto-fix relay byte read is inverted; events joined by NUL.
    QByteArray v0 = record("[ACTIONS]14") + record("[Action]" + nulJoined) + record("[LowRelayNC]" + relays)
                    + record("[HighRelayNC]" + relays) + record("[StatusRelayNC]" + relays);
    QVERIFY(exporter.importText(false, v0, 0, false));
    QCOMPARE(l.Events[0].Action[0], quint8(7));
    QCOMPARE(l.Events[1].Action[13], quint8(8));
    // In each relay row the inversion of bit 7 turns 0x81 into 0x01 and 0x05 into 0x85, and only
    // the two bytes given change.
    for (const auto *row : {&l.LowRelayNC, &l.HighRelayNC, &l.StatusRelayNC}) {
        QCOMPARE((*row)[0], quint8(0x01));
        QCOMPARE((*row)[1], quint8(0x85));
        QCOMPARE((*row)[2], quint8(0)); // beyond the value: unchanged
    }

    // "[Action]" before "[ACTIONS]": one character of each part.
    QVERIFY(exporter.importText(false, record("[Action]" + QByteArray(14, '\x09') + "|" + QByteArray(14, '\x09')), 0, true));
    // Byte 1 of event 0 held 7 from the text before and is now 0, so the import clears whatever
    // the parts do not supply.
    QCOMPARE(l.Events[0].Action[0], quint8(9));
    QCOMPARE(l.Events[0].Action[1], quint8(0));
}

void SiteExportTest::valueForms_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    // Each row holds a text to import into a fresh site, the field to read back and the expected
    // value in the form valueForms prints.
    const auto row = [](const char *name, const QByteArray &text, const char *field, const QString &expected) {
        QTest::newRow(name) << text << QString::fromLatin1(field) << expected;
    };
    // A flag value must be a single character; "11" reads as false.
    row("flag of length 2 is false", record("[AutoConnect]11"), "AutoConnect", "0");
    // Among one-character flags, '7' and the control byte 0x01 count as true while 'x' does not.
    row("flag below '0' counts by code", record(QByteArray("[AutoConnect]\x01")), "AutoConnect", "1");
    row("flag 'x' is false", record("[AutoConnect]x"), "AutoConnect", "0");
    row("flag '7' is true", record("[AutoConnect]7"), "AutoConnect", "1");
    // Integers take the leading digits and ignore the rest; text with no digits gives 0.
    row("integer reads the leading number", record("[Ser.UpInt]750ms"), "Ser.UpInt", "750");
    row("integer of text is 0", record("[Ser.UpInt]fast"), "Ser.UpInt", "0");
    // 99999 is refused, which leaves Ser.UpInt at its default of 500.
    row("integer too large leaves the field", record("[Ser.UpInt]99999"), "Ser.UpInt", "500");
    // Channel values split on '|', and channels the text does not reach become 0.
    row("negative integer", record("[SMTPInfo.ChanStartEmailInt]-5|7"), "ChanStartEmailInt", "-5,7,0");
    // A timer keeps only the low two bytes: 65537 = 65536 + 1 gives 1.
    row("timer keeps two bytes", record("[PowerUPTMR]65537"), "PowerUPTMR", "1");
    // A short list sets the first channels and leaves the others at their defaults, here "#.000".
    row("short bar list sets the first channels", record("[MeterFormat]#.0|0.00"), "MeterFormat", "#.0,0.00,#.000");
    row("byte of length 2 is 0", record("[BadPWsNum]12"), "BadPWsNum", "0");
    // Print details take the first and last byte of the value and skip the middle; a value under
    // two bytes sets both to 0.
    row("print details: first and last", record("[Logs.SWAutoPrintDetails]\x05\x09\x03"), "SWAutoPrintDetails", "5,3");
    row("print details shorter than 2", record("[Logs.SWAutoPrintDetails]\x05"), "SWAutoPrintDetails", "0,0");
    // The value fills channel 0's first two fields with a and b and clears the rest, down to the
    // last field [31][19].
    row("short ChanCombinedInfo clears the rest",
        record("[SMTPInfo.ChanCombinedInfo]a\x03\x62"), "ChanCombinedInfo", "a,b,");
    // The 20-byte value holds one full 16-byte label and 4 spare bytes, so only label 0 changes
    // and label 1 keeps "Meter 2".
    row("only complete label groups", record("[MeterLabels]" + QByteArray("Tank\0\0\0\0\0\0\0\0\0\0\0\0Half", 20)),
        "MeterLabels", "Tank,Meter 2");
    // Two names joined by \x03 give a restriction list of two entries.
    row("restrictions grow the list", record("[UserRestrictions.UserName]ann\x03" "bob"), "UserRestrictions",
        "ann,bob,2");
    // Unknown keys, a record holding a single NUL and a record without brackets are passed over,
    // and the record after them still applies.
    row("unknown keys and stray records are skipped",
        record("[Nonsense]1") + record(QByteArray(1, '\0')) + record("no key") + record("[Ser.UpInt]42"), "Ser.UpInt",
        "42");
    row("TLS mode", record("[SMTPInfo.SMTPTls]3"), "SMTPTls", "3");
    // An unknown or non-numeric TLS mode replaces an earlier valid 2 with 0 rather than leaving it
    // in place.
    row("unknown TLS mode reads as none", record("[SMTPInfo.SMTPTls]2") + record("[SMTPInfo.SMTPTls]9"), "SMTPTls", "0");
    row("TLS mode of text reads as none", record("[SMTPInfo.SMTPTls]2") + record("[SMTPInfo.SMTPTls]tls"), "SMTPTls",
        "0");
    row("print target PDF file", record("[Logs.SWAutoPrintTarget]1"), "SWAutoPrintTarget", "1");
    // An unknown print target likewise resets an earlier valid value to 0.
    row("unknown print target reads as the default printer",
        record("[Logs.SWAutoPrintTarget]1") + record("[Logs.SWAutoPrintTarget]7"), "SWAutoPrintTarget", "0");
    // Bytes before the bracket are not dropped; they join the value.
    row("text before the key stays with the value", record("ab[Mdm.PhoneNum]12"), "Mdm.PhoneNum", "ab12");
}

void SiteExportTest::valueForms()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, field);
    QFETCH(QString, expected);

    TempHome home;
    Program &program = *home.program;
    SiteExport exporter(program);
    // Imports the row's text into site 0 as a plain import of all fields, then prints the named
    // field the way the row expects.
    QVERIFY(exporter.importText(false, text, 0, false));
    const SiteRecord &r = program.siteData(0).record;
    const EEPromImage &e = program.siteData(0).eeprom;
    QString actual;
    if (field == "AutoConnect")
        actual = QString::number(r.AutoConnect);
    else if (field == "Ser.UpInt")
        actual = QString::number(r.Ser.UpInt);
    else if (field == "ChanStartEmailInt")
        actual = QStringLiteral("%1,%2,%3")
                     .arg(r.SMTPInfo.ChanStartEmailInt[0])
                     .arg(r.SMTPInfo.ChanStartEmailInt[1])
                     .arg(r.SMTPInfo.ChanStartEmailInt[2]);
    else if (field == "PowerUPTMR")
        actual = QString::number(e.PowerUPTMR);
    else if (field == "MeterFormat")
        actual = r.MeterFormat[0] + ',' + r.MeterFormat[1] + ',' + r.MeterFormat[2];
    else if (field == "BadPWsNum")
        actual = QString::number(e.BadPWsNum);
    else if (field == "SWAutoPrintDetails")
        actual = QStringLiteral("%1,%2").arg(r.Logs.SWAutoPrintDetails[0]).arg(r.Logs.SWAutoPrintDetails[1]);
    else if (field == "ChanCombinedInfo")
        actual = r.SMTPInfo.ChanCombinedInfo[0][0] + ',' + r.SMTPInfo.ChanCombinedInfo[0][1] + ','
                 + r.SMTPInfo.ChanCombinedInfo[31][19];
    else if (field == "MeterLabels")
        actual = program.siteData(0).seeprom.MeterLabels[0] + ',' + program.siteData(0).seeprom.MeterLabels[1];
    else if (field == "UserRestrictions")
        actual = r.UserRestrictions.value(0).UserName + ',' + r.UserRestrictions.value(1).UserName + ','
                 + QString::number(r.UserRestrictions.size());
    else if (field == "Mdm.PhoneNum")
        actual = r.Mdm.PhoneNum;
    else if (field == "SMTPTls")
        actual = QString::number(int(r.SMTPInfo.SMTPTls));
    else if (field == "SWAutoPrintTarget")
        actual = QString::number(r.Logs.SWAutoPrintTarget);
    QCOMPARE(actual, expected);
}

void SiteExportTest::damagedTextsChangeNothing_data()
{
    QTest::addColumn<QByteArray>("text");

    // Builds a sound full text to damage; its changed label means that any partly applied import
    // would show in the dump.
    TempHome home;
    home.program->siteData(0).seeprom.MeterLabels[0] = QStringLiteral("Changed");
    const QByteArray good = SiteExport(*home.program).exportText(true, 0, false);
    // Drops the last 3 bytes, so the last record's length runs past the end.
    QTest::newRow("cut inside the last record") << good.left(good.size() - 3);
    // Stops one byte before the key, which keeps only the first byte of that record's two-byte
    // length.
    QTest::newRow("cut inside a length field") << good.left(good.indexOf("[MeterLabels]") - 1);
    // Sets the first length to 0xffff, far past the end of the text.
    QTest::newRow("length past the end") << QByteArray(good).replace(0, 2, QByteArray("\xff\xff", 2));
    // An INI-style text from another file type, with no length fields.
    QTest::newRow("foreign file") << QByteArray("[KorvoController]\r\nKWSLoadOption=1\r\n");
}

void SiteExportTest::damagedTextsChangeNothing()
{
    QFETCH(QByteArray, text);

    TempHome home;
    Program &program = *home.program;
    SiteExport exporter(program);
    const QStringList before = SiteFields::dump(exporter.siteData(0));
    const QString file = home.path() + "bad.txt";
    // Goes through ImportSite on a real file so that the error path of the file import is checked.
    writeFile(file, text);
    // Each damaged text is refused as a whole, and the site is left exactly as it was.
    QVERIFY(!exporter.ImportSite(false, file, 0, false));
    QCOMPARE(SiteFields::dump(exporter.siteData(0)), before);
    QCOMPARE(home.dialogs.shown.size(), size_t(0)); // the caller says "Unable to import."
    // The failure is written to the program's error log instead of a dialog.
    QVERIFY(QFile::exists(program.errorLogFile()));
}

void SiteExportTest::unreadableFile()
{
    TempHome home;
    SiteExport exporter(*home.program);
    const QString missing = home.path() + "missing.txt";
    // A missing file fails with a dialog that names the path, followed by a reason.
    QVERIFY(!exporter.ImportSite(false, missing, 0, false));
    QVERIFY(home.dialogs.lastText().startsWith(QStringLiteral("Unable to load/import ") + missing + ". "));

    // An export that cannot be written leaves what was there.
    const QString folder = home.path() + "no-such-folder/x.txt";
    // Exporting into a folder that does not exist fails with a critical dialog that names the
    // path.
    QVERIFY(!exporter.ExportSite(false, folder, 0, false));
    QVERIFY(home.dialogs.lastText().startsWith(QStringLiteral("Unable to save/export ") + folder + ". "));
    QCOMPARE(home.dialogs.shown.back().icon, Dialogs::Icon::Critical);
}

KORVO_TEST(SiteExportTest)
#include "tst_siteexport.moc"
