#pragma once

#include <cstdint>

// The command codes a unit understands, and the status letters and result codes of its answers.
// Shared by the program and by the simulated unit; the framing bytes are in KorvoFrame.h.
namespace KorvoCmd {

inline constexpr std::uint8_t ReadMeters = 65;              // group
inline constexpr std::uint8_t SEEPROMRead = 70;             // length, address low, address high
inline constexpr std::uint8_t ReadNewAlarmStack = 71;
inline constexpr std::uint8_t ReadSavedAlarmStack = 72;
inline constexpr std::uint8_t Ping = 74;
inline constexpr std::uint8_t EEPROMRead = 75;              // length, address low, address high
inline constexpr std::uint8_t FirmwareVersion = 76;
inline constexpr std::uint8_t ReadActiveAlarms = 80;        // group
inline constexpr std::uint8_t ReadRelayRestrictions = 82;
inline constexpr std::uint8_t RedetectExpansions = 83;
inline constexpr std::uint8_t ReadSpecialChannel = 84;      // channel number
inline constexpr std::uint8_t RaiseRelay = 129;             // channel, 60 pressed / 0 released
inline constexpr std::uint8_t LowerRelay = 130;             // channel, 60 pressed / 0 released
inline constexpr std::uint8_t X10Operation = 131;           // house code, unit, 0 on / 1 off / 2 dim / 3 bright
inline constexpr std::uint8_t CloseLatchedRelay = 132;      // channel, 1 raise side / 0 lower side
inline constexpr std::uint8_t OpenLatchedRelay = 133;       // channel, 1 raise side / 0 lower side
inline constexpr std::uint8_t MoveAlarmToSaved = 134;       // alarm index
inline constexpr std::uint8_t DeleteNewAlarm = 135;         // alarm index
inline constexpr std::uint8_t DeleteSavedAlarm = 136;       // alarm index
inline constexpr std::uint8_t AcknowledgeAllAlarms = 137;
inline constexpr std::uint8_t DeleteAllAlarms = 138;
inline constexpr std::uint8_t Reboot = 192;
inline constexpr std::uint8_t FactoryReset = 193;
inline constexpr std::uint8_t ConfigureMeter = 194;         // channel, sub-command, bytes
inline constexpr std::uint8_t DownloadHardwareLog = 195;
inline constexpr std::uint8_t SEEPROMWrite = 196;           // length, address low, address high, data
inline constexpr std::uint8_t ResetModules = 197;
inline constexpr std::uint8_t PlayAudio = 200;              // 0x00 0x03 0x68, address high, address low
inline constexpr std::uint8_t EEPROMWrite = 201;            // length, address low, address high, data
inline constexpr std::uint8_t WriteVoiceData = 202;         // length high, low, address high, low; raw data
inline constexpr std::uint8_t DownloadHardwareErrorLog = 203;
inline constexpr std::uint8_t ClearHardwareErrorLog = 204;
inline constexpr std::uint8_t EnterFirmwareLoader = 205;
inline constexpr std::uint8_t SetTime = 206;                // seconds, minutes, hours
inline constexpr std::uint8_t SetDate = 207;                // day, month, year in century

// Special channels of ReadSpecialChannel.
inline constexpr std::uint8_t SpecialSilence = 3;
inline constexpr std::uint8_t SpecialBoardRevision = 6;
inline constexpr std::uint8_t SpecialTemperature = 7;

// Relay actions.
inline constexpr std::uint8_t RelayPressed = 60;
inline constexpr std::uint8_t RelayReleased = 0;

// The first byte of every answer body.
namespace Status {
inline constexpr char Ok = 'k';
inline constexpr char InvalidCommand = 'c';
inline constexpr char AccessLevel = 'l';
inline constexpr char TooFewParameters = 'n';
inline constexpr char InvalidPassword = 'p';
inline constexpr char BadChecksum = 's';
inline constexpr char CommandTimeout = 't';
inline constexpr char InvalidData = 'x';
} // namespace Status

// What validateResponse makes of an answer.
namespace Result {
inline constexpr std::uint8_t NoAnswer = 0;
inline constexpr std::uint8_t Success = 1;
inline constexpr std::uint8_t UnknownAnswer = 156;
inline constexpr std::uint8_t InvalidData = 248;
inline constexpr std::uint8_t CommandTimeout = 249;
inline constexpr std::uint8_t BadChecksum = 250;
inline constexpr std::uint8_t InvalidPassword = 251;
inline constexpr std::uint8_t TooFewParameters = 252;
inline constexpr std::uint8_t AccessLevel = 253;
inline constexpr std::uint8_t InvalidCommand = 254;
} // namespace Result

} // namespace KorvoCmd
