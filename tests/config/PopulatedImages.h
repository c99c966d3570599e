/*
 * Fills an EEPROM and serial-EEPROM image pair so that every unit-memory field differs from a new
 * site's value, letting a round trip through encoding and decoding show any field a codec drops or
 * mixes up. Scalars get fixed unusual values, the timers a rising sequence, and per-channel arrays
 * values computed from the channel index. Labels, phone numbers and access codes are kept to what
 * both variants can hold. Callers pass the site-0 images of a fixture before encoding them.
 */
#pragma once

#include "AccessCodeRecords.h"
#include "LatchChannels.h"
#include "SiteTables.h"
#include "StatusColorByte.h"

// Images whose every unit-memory field differs from a new site's, with values each variant can
// hold (labels within the LM6 lengths, canonical phone numbers and access codes).
inline void populate(EEPromImage &ee, SEEPromImage &see)
{
    ee.StatusPolarity = {0x5A, 0xC3, 0x0F, 0xF0};
    ee.StatusAlarmType = {0xA5, 0x3C, 0xF0, 0x0F};
    ee.RingNumRemoteMode = 7;
    ee.RingNumLocalMode = 9;
    ee.BadPWsNum = 5;
    ee.RemoteModeExitCode = {9, 8, 7, 6};
    ee.RemoteLocalExit = true;
    ee.ExpansionCount = 2;
    ee.DialOutEnabled = false;
    ee.CellPhoneInterfaceEnabled = true;
    ee.GlobalAlarmEnabled = false;
    ee.PTTData = 0xC3;
    ee.SilMapData = 0x84;
    ee.SilThrLevel = 0.75f;
    ee.AudioCTRLEnabled = false;
    ee.TemperatureMapData = 0xE2;
    ee.TemperatureScalar = -3.25f;
    quint16 timer = 1000;
    // Each timer takes the running total after adding 257, so the first gets 1257 and the
    // thirteenth 4341; no two timers share a value, so two swapped timer fields would not encode
    // alike.
    for (quint16 *t : {&ee.DTMFInactivityTMR, &ee.PowerUPTMR, &ee.ReferenceDelayTMR, &ee.AlarmFixedVerifTMR,
                       &ee.AlarmFixedDelayTMR, &ee.AlarmValidationTMR, &ee.DTMFOnLinePWRepeatTMR, &ee.StartDialingTMR,
                       &ee.DialOutTMR, &ee.RedialTMR, &ee.AudioEnabledTMR, &ee.DTMFCutTMR, &ee.SetupTimeOut})
        *t = timer += 257;
    ee.TiedRelayEnabled = {0x81, 0x42, 0x24, 0x18};
    ee.X10Module = 1;
    ee.X10HouseCode = 'K';
    ee.StatClockSync = 0x83;
    ee.FirmWareVersionMinor = 12;
    ee.FirmWareVersionMajor = 3;
    ee.WebServerStat = 0;
    ee.WebServerIP = {10, 1, 2, 3};
    ee.DTMFInvertedRelays = 1;
    ee.CurrentDetectDelay = 33;
    for (int c = 0; c < ChannelCount; ++c) {
        const auto i = std::size_t(c);
        // Bit 7 is set above the channel number kept in the low five bits; channel index 31 gives
        // 0x9F.
        ee.ChannelAlarm[i] = quint8(0x80 | (c % 32));
        ee.LatchedRelayEnabledLower[i] = c % 2 == 0;
        ee.LatchedRelayEnabledRaise[i] = c % 3 == 0;
        ee.RelayRestrictLower[i] = c % 3 == 1;
        ee.RelayRestrictRaise[i] = c % 2 == 1;
        ee.MeterScalar[i] = 1.5f + c;
        ee.MeterUnitIndex[i] = quint8(c % 10);
        // Counts down from 31, so the stored channel never equals the slot's own index.
        ee.MeterMultChannel[i] = quint8(31 - c);
        ee.MeterMode[i] = quint8(c % 6);
        ee.LowAlarmNC[i] = -1.25f - c;
        ee.HighAlarmNC[i] = 1.25f + c;
        ee.LowAlarmC[i] = -5.5f - c;
        ee.HighAlarmC[i] = 5.5f + c;
        ee.StatusAlarmLvl[i] = c % 4 == 1;

        const QString n = QString::number(c + 1);
        see.MeterUnitLabels[i] = QStringLiteral("U") + n;
        see.MeterMinScale[i] = -20.0f - c;
        see.MeterMaxScale[i] = 20.0f + c;
        see.MeterLabels[i] = QStringLiteral("Meter label ") + n;
        see.LowRelayNC[i] = quint8(0x80 | c);
        see.HighRelayNC[i] = quint8(0xC0 | c);
        see.StatusRelayNC[i] = quint8(0x40 | c);
        see.LowClosureTimeNC[i] = quint8(c + 1);
        see.HighClosureTimeNC[i] = quint8(c + 2);
        see.StatusClosureTimeNC[i] = quint8(c + 3);
        // Entries cycle through 0 to 20 by channel plus position; channel index 3 gets 3, 4, 5, 6,
        // 7.
        for (std::size_t e = 0; e < SEEPromImage::DialOutEntries; ++e)
            see.ChanDialOutList[i][e] = quint8((c + int(e)) % 21);
        see.StatusLabels[i] = QStringLiteral("Door ") + n;
        see.StatusONLabels[i] = QStringLiteral("Open ") + n;
        see.StatusOFFLabels[i] = QStringLiteral("Shut ") + n;
        // Both colour arguments stay within 0 to 8, the nibble range StatusColorByte::repaired
        // leaves unchanged, so a download does not swap them for the default pair.
        see.StatusColors[i] = StatusColorByte::make(c % 9, (c + 4) % 9);
        see.RaiseRelayLabels[i] = QStringLiteral("Up ") + n;
        see.LowerRelayLabels[i] = QStringLiteral("Down ") + n;
        see.RelayControlLabels[i] = QStringLiteral("Transmitter ") + n;
    }
    // Latched labels are written only at the channel indexes listed in LatchChannels::Korvo,
    // numbered by position in that list rather than by channel.
    for (std::size_t j = 0; j < LatchChannels::Korvo.size(); ++j) {
        const auto c = std::size_t(LatchChannels::Korvo[j]);
        const QString n = QString::number(j + 1);
        see.LatchedRelayRaiseONLabels[c] = QStringLiteral("RaiseOn ") + n;
        see.LatchedRelayRaiseOFFLabels[c] = QStringLiteral("RaiseOff ") + n;
        see.LatchedRelayLowerONLabels[c] = QStringLiteral("LowerOn ") + n;
        see.LatchedRelayLowerOFFLabels[c] = QStringLiteral("LowerOff ") + n;
    }
    const QStringList numbers = {QStringLiteral("5551234"), QStringLiteral("*9p(2)#"), QStringLiteral("18005550199p(0)1")};
    for (int i = 0; i < SEEPromImage::PhoneNumberCount; ++i) {
        // The three sample numbers repeat in turn, each with its slot index appended so every slot
        // differs; odd slots are enabled.
        see.DialOutPHNums[std::size_t(i)] = numbers.at(i % numbers.size()) + QString::number(i);
        see.DialOutPHNumsEN[std::size_t(i)] = i % 2;
    }
    see.SiteLabel = QStringLiteral("Hilltop");
    using AccessCodeRecords::toStored;
    // Records are written as level, underscore and digits, the form AccessCodeRecords reads back;
    // "0_" is level 0 with no digits, and ten digits is the longest used here.
    ee.DTMFPW = {toStored(QStringLiteral("1_1234")), toStored(QStringLiteral("2_*0")), toStored(QStringLiteral("3_9876543210")),
                 toStored(QStringLiteral("0_")), toStored(QStringLiteral("4_55*"))};
    // The third code is exactly 16 characters, the longest in this set.
    ee.SERIALPW = {toStored(QStringLiteral("reader")), toStored(QStringLiteral("Ctrl 1")),
                   toStored(QStringLiteral("admin-code-16chr")), toStored(QStringLiteral("40617395"))};
}
