#pragma once

#include "FixedArrays.h"

#include <QString>
#include <array>

// The program's image of one unit's EEPROM. A default-constructed image holds the settings of a
// new site. Timers hold the value the unit keeps in two bytes, low byte first (0 to 32767).
struct EEPromImage
{
    // Alarm-enable byte of a channel that is monitored with no alarm enabled.
    static constexpr quint8 MonitoredNoAlarm = 128;
    // Local-mode exit code of a new site, one digit per byte; the operator sets the unit's own.
    static constexpr std::array<quint8, 4> DefaultRemoteModeExitCode = {1, 2, 3, 4};

    std::array<quint8, 4> StatusPolarity = {255, 255, 255, 255}; // bit per channel, set = normal
    std::array<quint8, 4> StatusAlarmType{};                      // bit per channel, set = critical
    quint8 OperationMode = 0; // kept for site files; transfers use the five flags below
    quint8 RingNumRemoteMode = 2;
    quint8 RingNumLocalMode = 20;
    quint8 BadPWsNum = 3;
    std::array<quint8, 4> RemoteModeExitCode = DefaultRemoteModeExitCode;
    bool RemoteLocalExit = false;
    quint8 ExpansionCount = 0; // read only
    bool DialOutEnabled = true;
    bool CellPhoneInterfaceEnabled = false;
    bool GlobalAlarmEnabled = true;
    quint8 PTTData = 5;      // relay-select byte
    quint8 SilMapData = 0;   // bit 7 mapped, low bits the channel
    float SilThrLevel = 0;   // volts peak-to-peak
    bool AudioCTRLEnabled = true;
    quint8 TemperatureMapData = 0;
    float TemperatureScalar = 1;
    PerChannel<quint8> ChannelAlarm = filledArray<ChannelCount>(MonitoredNoAlarm);

    quint16 DTMFInactivityTMR = 120;
    quint16 PowerUPTMR = 300;
    quint16 ReferenceDelayTMR = 60;
    quint16 AlarmFixedVerifTMR = 60;
    quint16 AlarmFixedDelayTMR = 30;
    quint16 AlarmValidationTMR = 30;
    quint16 DTMFOnLinePWRepeatTMR = 30;
    quint16 StartDialingTMR = 5;
    quint16 DialOutTMR = 15;
    quint16 RedialTMR = 120;
    quint16 AudioEnabledTMR = 15;
    quint16 DTMFCutTMR = 55;
    quint16 SetupTimeOut = 15;

    std::array<quint8, 4> TiedRelayEnabled{}; // bit per channel, set = raise and lower tied
    PerChannel<bool> LatchedRelayEnabledLower{};
    PerChannel<bool> LatchedRelayEnabledRaise{};
    quint8 X10Module = 2;     // 0 none, 1 CM17A, 2 PL513
    quint8 X10HouseCode = 65; // the letter "A"
    quint8 StatClockSync = 6; // bit 7 enabled, low bits the status channel
    quint8 FirmWareVersionMinor = 0; // read only
    quint8 FirmWareVersionMajor = 0; // read only
    quint8 WebServerStat = 255;      // 0 static address enabled, 255 disabled
    std::array<quint8, 4> WebServerIP = {192, 168, 1, 250};
    quint8 DTMFInvertedRelays = 0;
    PerChannel<bool> RelayRestrictLower{};
    PerChannel<bool> RelayRestrictRaise{};
    quint8 CurrentDetectDelay = 150; // units of 10 ms
    PerChannel<float> MeterScalar{};
    PerChannel<quint8> MeterUnitIndex = filledArray<ChannelCount>(quint8(2)); // "Volts"
    PerChannel<quint8> MeterMultChannel{};
    PerChannel<quint8> MeterMode{}; // 0 Direct
    PerChannel<float> LowAlarmNC{};
    PerChannel<float> HighAlarmNC = filledArray<ChannelCount>(12.0f);
    PerChannel<float> LowAlarmC{};
    PerChannel<float> HighAlarmC = filledArray<ChannelCount>(12.0f);
    PerChannel<bool> StatusAlarmLvl{}; // true: alarm when the LED is ON
    std::array<QString, 5> DTMFPW;     // telephone access codes, Base64
    std::array<QString, 4> SERIALPW;   // computer access codes by access level, Base64
};
