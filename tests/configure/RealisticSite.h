/*
 * Builds one SiteData filled the way a download and some editing leave it, for tests that need
 * content that looks real. It starts from the default SEEPROM image for site 0. It then sets
 * unit-wide settings, every per-channel field of a single channel, two dial-out numbers, and the
 * e-mail, serial and log settings. Every other entry keeps its default.
 */
#pragma once

#include "SiteData.h"
#include "SiteDefaults.h"

// A pump station with one expansion chassis, as a download and some editing leave it: named
// meters, alarms with auto-fix relays, phone numbers, e-mail recipients and log settings.
inline SiteData realisticSite()
{
    SiteData site;
    // This whole-image assignment must come before the single-field edits below, because assigning
    // it afterwards would overwrite them.
    site.seeprom = SiteDefaults::seepromImage(0);
    site.seeprom.SiteLabel = QStringLiteral("North Pump Stn");
    site.eeprom.ExpansionCount = 1;
    site.eeprom.FirmWareVersionMajor = 4;
    site.eeprom.FirmWareVersionMinor = 12;
    site.eeprom.PTTData = 0x80 | 0x40 | 6;
    site.eeprom.TemperatureMapData = 0x80 | 0x40 | 3;
    site.eeprom.SilMapData = 0x80 | 2;
    site.eeprom.StatClockSync = 0x80 | 5;
    site.eeprom.WebServerStat = 0;
    site.eeprom.WebServerIP = {10, 20, 0, 31};
    site.eeprom.X10HouseCode = 'C';
    site.eeprom.X10Module = 1;
    site.eeprom.RemoteModeExitCode = {9, 0, 4, 7};
    site.eeprom.PowerUPTMR = 240;

    // Only channel index 2 is edited, so every other channel keeps its default values.
    const int c = 2;
    site.seeprom.MeterLabels[c] = QStringLiteral("Wet Well Level");
    site.seeprom.MeterUnitLabels[c] = QStringLiteral("Feet");
    site.seeprom.MeterMinScale[c] = 0;
    site.seeprom.MeterMaxScale[c] = 25;
    site.record.MeterFormat[c] = QStringLiteral("#0.00");
    site.seeprom.StatusLabels[c] = QStringLiteral("Pump 3 Running");
    site.seeprom.StatusColors[c] = 0x46;
    site.eeprom.ChannelAlarm[c] = 0x80 | 0x1F;
    site.eeprom.HighAlarmC[c] = 22.5f;
    site.eeprom.LowAlarmC[c] = 1.5f;
    site.eeprom.HighAlarmNC[c] = 20;
    site.eeprom.LowAlarmNC[c] = 3;
    site.seeprom.LowRelayNC[c] = 0x80 | 0x40 | 6;
    site.seeprom.LowClosureTimeNC[c] = 10;
    site.seeprom.HighRelayNC[c] = 0x80 | 7;
    site.seeprom.HighClosureTimeNC[c] = 3;
    site.seeprom.StatusRelayNC[c] = 0x80 | 9;
    site.seeprom.StatusClosureTimeNC[c] = 240;
    site.seeprom.RelayControlLabels[c] = QStringLiteral("Pump 3");
    site.seeprom.RaiseRelayLabels[c] = QStringLiteral("Start");
    site.seeprom.LowerRelayLabels[c] = QStringLiteral("Stop");
    site.eeprom.RelayRestrictLower[c] = true;

    // Only entries 0 and 3 get numbers, and each of them also gets its enable entry and a name in
    // the record; the entries between them stay empty.
    site.seeprom.DialOutPHNums[0] = QStringLiteral("5551230001");
    site.seeprom.DialOutPHNums[3] = QStringLiteral("5551230004");
    site.seeprom.DialOutPHNumsEN[0] = 1;
    site.seeprom.DialOutPHNumsEN[3] = 1;
    site.record.PhoneNames[0] = QStringLiteral("Operator on call");
    site.record.PhoneNames[3] = QStringLiteral("Supervisor");
    site.seeprom.ChanDialOutList[c] = {3, 0, 20, 20, 20};

    // Character 8 separates the fields inside each combined e-mail text, three fields per entry.
    const QChar bs(8);
    site.record.SMTPInfo.CombinedInfo[0] = QStringLiteral("ops@water.example") + bs + QStringLiteral("Ops") + bs +
                                           QStringLiteral("1");
    site.record.SMTPInfo.CombinedInfo[3] = QStringLiteral("chief@water.example") + bs + QStringLiteral("Chief") + bs +
                                           QStringLiteral("07:00-18:00");
    site.record.SMTPInfo.ChanCombinedInfo[c][0] = QStringLiteral("0") + bs + QStringLiteral("0") + bs + QStringLiteral("0");
    site.record.SMTPInfo.ChanCombinedInfo[c][1] = QStringLiteral("3") + bs + QStringLiteral("10") + bs + QStringLiteral("4");
    site.record.SMTPInfo.ChanStartEmailInt[c] = 5;
    site.record.SMTPInfo.SMTPServer = QStringLiteral("mail.water.example");
    site.record.SMTPInfo.SendersName = QStringLiteral("North Pump Stn");
    site.record.SMTPInfo.ReqAuth = true;
    // The user name and password are kept Base64-encoded in the record, so they are encoded here
    // before being stored.
    site.record.SMTPInfo.AuthUN = QString::fromLatin1(QByteArray("pumpstn").toBase64());
    site.record.SMTPInfo.AuthPW = QString::fromLatin1(QByteArray("s3cret").toBase64());
    site.record.Logs.SWLogFile = QStringLiteral("/var/lib/korvo/North Pump Stn SW Data Log.csv");
    site.record.Ser.PortNum = 3;
    site.record.AutoConnect = true;
    return site;
}
