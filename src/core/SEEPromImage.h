#pragma once

#include "FixedArrays.h"
#include "UnitEvent.h"

#include <QString>
#include <array>

// The program's image of one unit's serial EEPROM: labels, phone numbers, alarm auto-fix settings
// and the event schedule. A default-constructed image holds the settings of a new site except
// the site label and the latched-relay labels, which depend on the site (SiteDefaults).
struct SEEPromImage
{
    static constexpr int PhoneNumberCount = 20;
    static constexpr int DialOutEntries = 5;     // phone numbers called per channel
    static constexpr quint8 NoPhoneNumber = 20;  // a dial-out entry that calls nobody
    static constexpr quint8 DefaultStatusColors = 70; // ON green, OFF blue
    static constexpr int EventCount = 128;

    PerChannel<QString> MeterUnitLabels = filledArray<ChannelCount>(QStringLiteral("Volts"));
    PerChannel<float> MeterSample{}; // kept with the site, not in unit memory
    PerChannel<float> MeterMinScale{};
    PerChannel<float> MeterMaxScale = filledArray<ChannelCount>(12.0f);
    PerChannel<QString> MeterLabels = numberedTexts<ChannelCount>(QStringLiteral("Meter "));
    PerChannel<quint8> LowRelayNC{};    // auto-fix relay-select bytes
    PerChannel<quint8> HighRelayNC{};
    PerChannel<quint8> StatusRelayNC{};
    PerChannel<quint8> LowClosureTimeNC{}; // 250 ms units
    PerChannel<quint8> HighClosureTimeNC{};
    PerChannel<quint8> StatusClosureTimeNC{};
    std::array<QString, PhoneNumberCount> DialOutPHNums;
    std::array<qint16, PhoneNumberCount> DialOutPHNumsEN{};
    PerChannel<std::array<quint8, DialOutEntries>> ChanDialOutList =
        filledArray<ChannelCount>(filledArray<DialOutEntries>(NoPhoneNumber));
    PerChannel<QString> StatusLabels = numberedTexts<ChannelCount>(QStringLiteral("Status "));
    PerChannel<QString> StatusONLabels = filledArray<ChannelCount>(QStringLiteral("ON"));
    PerChannel<QString> StatusOFFLabels = filledArray<ChannelCount>(QStringLiteral("OFF"));
    PerChannel<quint8> StatusColors = filledArray<ChannelCount>(DefaultStatusColors);
    PerChannel<QString> RaiseRelayLabels = filledArray<ChannelCount>(QStringLiteral("Raise"));
    PerChannel<QString> LowerRelayLabels = filledArray<ChannelCount>(QStringLiteral("Lower"));
    PerChannel<QString> RelayControlLabels = numberedTexts<ChannelCount>(QStringLiteral("Relay "));
    // Used at latch-capable channels only.
    PerChannel<QString> LatchedRelayRaiseONLabels;
    PerChannel<QString> LatchedRelayRaiseOFFLabels;
    PerChannel<QString> LatchedRelayLowerONLabels;
    PerChannel<QString> LatchedRelayLowerOFFLabels;
    QString SiteLabel;
    std::array<UnitEvent, EventCount> Events;
};
