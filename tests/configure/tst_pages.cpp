/*
 * Tests the site and channel configuration pages, which copy values between a SiteData's images
 * and plain value structs. load reads a site into a SitePageValues or ChannelPageValues, and store
 * writes one back, adding to a problems list when an entry is refused. Each test starts from
 * realisticSite and edits a field or a raw byte. It then checks either the loaded value as the
 * control shows it, or the bytes and strings stored back. A full export from SiteExportWriter is
 * used to compare whole sites.
 */
#include "ChannelPage.h"
#include "ConfigLists.h"
#include "RealisticSite.h"
#include "NumericPicture.h"
#include "SiteExportWriter.h"
#include "SitePage.h"
#include "TestRegistry.h"

#include <QTest>

namespace {

// Everything the program keeps of a site, as the full site export writes it.
QByteArray exported(const SiteData &site)
{
    return SiteExportWriter(true, false).write(site);
}

// Problems reported while loading are dropped; tests that need them call ChannelPage directly.
ChannelPageValues loaded(const SiteData &site, int c, int hardwareId = 0)
{
    QStringList problems;
    return ChannelPage::load(site, c, hardwareId, problems);
}

} // namespace

// Filling the pages from a site's images and storing them back.
class PagesTest : public QObject
{
    Q_OBJECT
private slots:
    // Loading every page and storing it unchanged leaves the site as it was.
    void roundTripLeavesTheSite()
    {
        const SiteData original = realisticSite();
        SiteData site = original;
        QStringList problems;
        // Store writes each loaded page back into the same site, so any field that does not
        // survive load-then-store shows up as a difference in the export bytes; channels 0 to 15
        // are covered.
        SitePage::store(SitePage::load(site, 0), site, 0);
        for (int c = 0; c < 16; ++c)
            ChannelPage::store(ChannelPage::load(site, c, 0, problems), site, c, 0, problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u';')));
        QCOMPARE(exported(site), exported(original));
    }

    void siteFieldsShowAsTheControlsDo()
    {
        const SitePageValues v = SitePage::load(realisticSite(), 0);
        QCOMPARE(v.exitCode, QStringLiteral("9047"));
        QCOMPARE(v.pttEnabled, true);
        QCOMPARE(v.pttRaise, true);
        QCOMPARE(v.pttChannel, 6);
        QCOMPARE(v.temperatureUnit, 1);
        QCOMPARE(v.temperatureChannel, 3);
        QCOMPARE(v.port, QStringLiteral("Com3"));
        QCOMPARE(v.password, QStringLiteral("s3cret"));
        // webAddress turns the stored address into dotted text; expansionCaption puts the count in
        // brackets.
        QCOMPARE(SitePage::webAddress(v.address), QStringLiteral("10.20.0.31"));
        QCOMPARE(SitePage::expansionCaption(v.expansionCount), QStringLiteral("Expansions (1)"));
    }

    void siteEditsReachTheImages()
    {
        SiteData site = realisticSite();
        SitePageValues v = SitePage::load(site, 0);
        // The exit code's digits go one per byte, padded with zeros to four; a cleared house code
        // stores 'A', and turning static addressing off stores 255.
        v.exitCode = QStringLiteral("12");
        v.x10HouseCode.clear();
        v.staticAddress = false;
        // 70000 is beyond the 16-bit signed range and is stored as 32767; 300 rings is stored as
        // 255, the byte's top.
        v.timers[1] = QStringLiteral("70000");
        v.ringsRemote = QStringLiteral("300");
        v.temperatureChannel = -1; // nothing selected keeps the stored channel
        v.password = QStringLiteral("n3w");
        SitePage::store(v, site, 0);
        QCOMPARE(site.eeprom.RemoteModeExitCode, (std::array<quint8, 4>{1, 2, 0, 0}));
        QCOMPARE(site.eeprom.X10HouseCode, quint8('A'));
        QCOMPARE(site.eeprom.WebServerStat, quint8(255));
        QCOMPARE(site.eeprom.PowerUPTMR, quint16(32767));
        QCOMPARE(site.eeprom.RingNumRemoteMode, quint8(255));
        // The low five bits still hold channel 3, since -1 means nothing was selected.
        QCOMPARE(site.eeprom.TemperatureMapData & 31, 3);
        // The password is stored as the base64 of its Latin-1 bytes.
        QCOMPARE(site.record.SMTPInfo.AuthPW, QString::fromLatin1(QByteArray("n3w").toBase64()));
    }

    // A Reader's or Controller's Save keeps only the connection.
    void connectionOnly()
    {
        SiteData site = realisticSite();
        SitePageValues v = SitePage::load(site, 0);
        v.siteLabel = QStringLiteral("Renamed");
        v.connType = 2;
        v.host = QStringLiteral("10.1.1.9");
        v.hostPort = QStringLiteral("4001");
        v.updateInterval = QStringLiteral("50");
        // storeConnection leaves the label at its stored value and writes the connection type,
        // host and port; the typed interval of 50 does not come through, as UpInt reads 100.
        SitePage::storeConnection(v, site);
        QCOMPARE(site.seeprom.SiteLabel, QStringLiteral("North Pump Stn"));
        QCOMPARE(site.record.ConnType, quint8(2));
        QCOMPARE(site.record.TI.HostAddress, QStringLiteral("10.1.1.9"));
        QCOMPARE(site.record.TI.PortNum, 4001);
        QCOMPARE(site.record.TI.UpInt, qint16(100));
    }

    void equalScalesKeepTheirValuesButTheLabelIsStored()
    {
        SiteData site = realisticSite();
        ChannelPageValues v = loaded(site, 2);
        v.maxScale = QStringLiteral("10");
        v.minScale = QStringLiteral("10");
        v.meterLabel = QStringLiteral("Renamed");
        QStringList problems;
        // With min equal to max, store records one problem and leaves both scales at their stored
        // 25 and 0, yet the label edit is still written.
        ChannelPage::store(v, site, 2, 0, problems);
        QCOMPARE(problems, QStringList{QStringLiteral("Meter min scale may not equal or be greater than meter max scale")});
        QCOMPARE(site.seeprom.MeterMaxScale[2], 25.0f);
        QCOMPARE(site.seeprom.MeterMinScale[2], 0.0f);
        QCOMPARE(site.seeprom.MeterLabels[2], QStringLiteral("Renamed"));
    }

    // StatusRelayNC[0] packs the fix: 0x80 turns it on, 0x40 picks the first option, and the low
    // bits give the channel, so 135 = 0x80 | 7 gives channel 7.
    void autoFixBytes_data()
    {
        QTest::addColumn<int>("hardwareId");
        QTest::addColumn<int>("expansions");
        QTest::addColumn<int>("byte");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("firstOption");
        QTest::addColumn<int>("channel");
        QTest::newRow("135 on eight channels") << 0 << 0 << 135 << true << false << 7;
        QTest::newRow("raise bit") << 0 << 0 << (0x80 | 0x40 | 2) << true << true << 2;
        // 12 lies past the channels listed for a Korvo with no expansions, so the first entry is
        // chosen; on an LM6 only the low four bits count, so 0x10 | 9 gives 9.
        QTest::newRow("beyond the list selects the first") << 0 << 0 << (0x80 | 12) << true << false << 0;
        QTest::newRow("LM6 masks with 15") << 8 << 1 << (0x80 | 0x10 | 9) << true << false << 9;
    }
    void autoFixBytes()
    {
        QFETCH(int, hardwareId);
        QFETCH(int, expansions);
        QFETCH(int, byte);
        QFETCH(bool, enabled);
        QFETCH(bool, firstOption);
        QFETCH(int, channel);
        // The byte is planted in the image and read back through load, with the hardware id
        // deciding the masking.
        SiteData site = realisticSite();
        site.eeprom.ExpansionCount = quint8(expansions);
        site.seeprom.StatusRelayNC[0] = quint8(byte);
        const AutoFixValues fix = loaded(site, 0, hardwareId).statusFix;
        QCOMPARE(fix.enabled, enabled);
        QCOMPARE(fix.firstOption, firstOption);
        QCOMPARE(fix.channel, channel);
    }

    void warningAlarmsAndClosureTimes()
    {
        SiteData site = realisticSite();
        ChannelPageValues v = loaded(site, 2);
        const WarningAlarmValues &low = v.warnings[ChannelPageValues::LowWarning];
        QCOMPARE(low.fix.closureTime, QStringLiteral("2.5"));
        QCOMPARE(low.limit, QStringLiteral("3"));
        // Disabling the high warning must clear bit 0x02 of the channel's alarm byte and leave the
        // low warning's bit 0x01; the typed closure time of 60 is stored as 240.
        v.warnings[ChannelPageValues::HighWarning].enabled = false;
        v.warnings[ChannelPageValues::HighWarning].fix.closureTime = QStringLiteral("60");
        QStringList problems;
        ChannelPage::store(v, site, 2, 0, problems);
        QCOMPARE(site.eeprom.ChannelAlarm[2] & 0x02, 0);
        QCOMPARE(site.eeprom.ChannelAlarm[2] & 0x01, 1);
        QCOMPARE(site.seeprom.HighClosureTimeNC[2], quint8(240));
    }

    void colourListsLeftAtSelect()
    {
        ChannelPageValues v = loaded(realisticSite(), 0);
        // Storing the results that colourAfterLeaving gives for index 0 on both lists sets channel
        // 0's colour byte to 70, while index 2 comes back unchanged.
        v.onColor = ChannelPage::colourAfterLeaving(0, true);
        v.offColor = ChannelPage::colourAfterLeaving(0, false);
        SiteData site = realisticSite();
        QStringList problems;
        ChannelPage::store(v, site, 0, 0, problems);
        QCOMPARE(site.seeprom.StatusColors[0], quint8(70));
        QCOMPARE(ChannelPage::colourAfterLeaving(2, true), 2);
    }

    void fixCaptionsFollowTheStoredRelays()
    {
        SiteData site = realisticSite();
        site.eeprom.LatchedRelayEnabledRaise[6] = true;
        site.seeprom.LatchedRelayRaiseONLabels[6] = QString();
        // With the raise relay enabled and its ON label blank, the meter captions read Close and
        // Lower while the status captions show [Blank Lbl]; channel 2 keeps Start and Stop.
        QCOMPARE(ChannelPage::meterFixCaptions(site, 6), (std::array<QString, 2>{"Close", "Lower"}));
        QCOMPARE(ChannelPage::statusFixCaptions(site, 6), (std::array<QString, 2>{"[Blank Lbl]", "Lower"}));
        QCOMPARE(ChannelPage::statusFixCaptions(site, 2), (std::array<QString, 2>{"Start", "Stop"}));
    }

    // The format box holds a number picture: whatever is typed reaches the dial as a picture,
    // and characters that would direct a printf-style formatter are shown as they stand.
    void meterFormatIsANumberPicture()
    {
        SiteData site = realisticSite();
        ChannelPageValues v = loaded(site, 2);
        v.meterFormat = QStringLiteral("%s%n#0.0");
        QStringList problems;
        ChannelPage::store(v, site, 2, 0, problems);
        QCOMPARE(site.record.MeterFormat[2], QStringLiteral("%s%n#0.0"));
        // The picture #0.0 rounds 12.34 to 12.3, the %s%n in front comes out as literal text, and
        // the unit follows after a space.
        QCOMPARE(NumericPicture::readout(12.34, site.record.MeterFormat[2], QStringLiteral("Feet")),
                 QStringLiteral("%s%n12.3 Feet"));
    }

    void latchedFrames_data()
    {
        QTest::addColumn<int>("hardwareId");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("raise");
        QTest::addColumn<bool>("lower");
        QTest::newRow("Korvo channel 7") << 0 << 6 << true << true;
        QTest::newRow("Korvo channel 1") << 0 << 0 << false << false;
        QTest::newRow("Korvo channel 32") << 0 << 31 << true << true;
        // On a Korvo, channels 7 and 32 (indexes 6 and 31) show both relay frames and channel 1
        // shows neither; the LM6 row shows only the lower relay.
        QTest::newRow("LM6 any channel") << 8 << 0 << false << true;
    }
    void latchedFrames()
    {
        QFETCH(int, hardwareId);
        QFETCH(int, channel);
        QFETCH(bool, raise);
        QFETCH(bool, lower);
        QCOMPARE(ChannelPage::showsRaiseRelay(hardwareId, channel), raise);
        QCOMPARE(ChannelPage::showsLowerRelay(hardwareId, channel), lower);
    }
};

KORVO_TEST(PagesTest)
#include "tst_pages.moc"
