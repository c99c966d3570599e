/*
 * Builds the script command table once from a fixed text and answers lookups on it. Each line of
 * the text is one entry, with name, syntax and help separated by semicolons. table() hands out the
 * single instance. plainName, indexOf and syntaxText all work from the stored untrimmed names,
 * trimming them or stripping the leading "@" as each needs. Names keep their trailing space, so
 * syntaxText can join a Sub's name to arguments written without parentheses.
 */
#include "ScriptCommands.h"

namespace korvo {

namespace {

// One entry a line: name;syntax;help.
const char *const CommandText =
    "Meter_SetLabel;(ChannelNumber); = String\r\n"
    "Meter_GetAlarmCriticalHighValue;(ChannelNumber); returns a #\r\n"
    "Meter_SetAlarmCriticalHighValue;(ChannelNumber); = #\r\n"
    "Meter_GetAlarmCriticalLowValue;(ChannelNumber); returns a #\r\n"
    "Meter_SetAlarmCriticalLowValue;(ChannelNumber); = #\r\n"
    "Meter_GetAlarmWarningHighValue;(ChannelNumber); returns a #\r\n"
    "Meter_SetAlarmWarningHighValue;(ChannelNumber); = #\r\n"
    "Meter_GetAlarmWarningLowValue;(ChannelNumber); returns a #\r\n"
    "Meter_SetAlarmWarningLowValue;(ChannelNumber); = #\r\n"
    "Meter_GetMaxScale;(ChannelNumber); returns a #\r\n"
    "Meter_SetMaxScale;(ChannelNumber); = #\r\n"
    "Meter_GetMinScale;(ChannelNumber); returns a #\r\n"
    "Meter_SetMinScale;(ChannelNumber); = #\r\n"
    "Meter_GetValue;(ChannelNumber); returns a #\r\n"
    "Meter_GetAlarmCriticalHighState;(ChannelNumber); returns 1 if alarm is present\r\n"
    "Meter_GetAlarmCriticalLowState;(ChannelNumber); returns 1 if alarm is present\r\n"
    "Meter_GetAlarmWarningHighState;(ChannelNumber); returns 1 if alarm is present\r\n"
    "Meter_GetAlarmWarningLowState;(ChannelNumber); returns 1 if alarm is present\r\n"
    "LED_GetStatus;(ChannelNumber); returns 1 for ON, 0 for OFF\r\n"
    "LED_GetAlarmValue;(ChannelNumber); returns 1 for ON state, 0 for OFF state\r\n"
    "LED_SetAlarmValue;(ChannelNumber); = 1 for ON, 0 for OFF\r\n"
    "LED_SetLabel;(ChannelNumber); = String\r\n"
    "LED_SetONColor;(ChannelNumber); = color\r\n"
    "LED_SetOFFColor;(ChannelNumber); = color\r\n"
    "LED_GetAlarmCriticalState;(ChannelNumber); returns 1 if alarm is present\r\n"
    "LED_GetAlarmWarningState;(ChannelNumber); returns 1 if alarm is present\r\n"
    "Relay_SetLabel;(ChannelNumber); = String\r\n"
    "Relay_OperateRaise ;ChannelNumber, milliseconds;\r\n"
    "Relay_OperateLower ;ChannelNumber, milliseconds;\r\n"
    "Relay_EnableRaise;(ChannelNumber); = True/False\r\n"
    "Relay_EnableLower;(ChannelNumber); = True/False\r\n"
    "Relay_GetRaiseState;(ChannelNumber); returns 1 for Closed, 0 for Opened\r\n"
    "Relay_GetLowerState;(ChannelNumber); returns 1 for Closed, 0 for Opened\r\n"
    "Relay_SetRaiseLabel;(ChannelNumber); = String\r\n"
    "Relay_SetLowerLabel;(ChannelNumber); = String\r\n"
    "IsConnected;(); returns True/False\r\n"
    "Connect;(); returns nothing\r\n"
    "Disconnect;(); returns nothing\r\n"
    "IsBusy;(); returns True/False\r\n"
    "IsResponding;(); returns 0(False) for NoResponse, 1(True) for OK or a # for response code\r\n"
    "GetUnitDateTime;(); returns a String\r\n"
    "LogReadings;(); returns nothing\r\n"
    "GetTemperatureValue;(); returns a Double\r\n"
    "GetTemperatureUnit;(); returns a String\r\n"
    "GetSilenceValue;(); returns a Boolean\r\n"
    "Email ;Sender's name, Sender's email, receipient's email(s) (comma seperated), subject, body; returns nothing\r\n"
    "MyByte;(Index); Index can be from 0 to 4\r\n"
    "MyBoolean;(Index); Index can be from 0 to 4\r\n"
    "MyInteger;(Index); Index can be from 0 to 4\r\n"
    "MyLong;(Index); Index can be from 0 to 4\r\n"
    "MyFloat;(Index); Index can be from 0 to 4\r\n"
    "MyDouble;(Index); Index can be from 0 to 4\r\n"
    "MyString;(Index); Index can be from 0 to 4\r\n"
    "MyDate;(Index); Index can be from 0 to 4\r\n"
    "@Pause ;milliseconds;\r\n"
    "@PrintMessage ;;String\r\n"
    "@DatePart ;(interval, date); returns parted date\r\n"
    "@Time;(); returns a String\r\n"
    "@Date;(); returns a String\r\n"
    "@MsgBox ;;String";

} // namespace

const ScriptCommands &ScriptCommands::table()
{
    // A function-local static is built on the first call and initialised only once, even when
    // first calls race, under the C++ rules for such statics.
    static const ScriptCommands commands;
    return commands;
}

ScriptCommands::ScriptCommands()
{
    // The last entry has no trailing line break, so the split yields no empty line and no empty
    // entry.
    const QStringList lines = QString::fromLatin1(CommandText).split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        // value() gives an empty string for a missing part, so "@Pause ;milliseconds;" stores name
        // "@Pause ", syntax "milliseconds" and empty help. Anything after a third ";" is dropped.
        // The three lists always stay the same length and share indexes.
        const QStringList parts = line.split(QLatin1Char(';'));
        m_names << parts.value(0);
        m_syntax << parts.value(1);
        m_help << parts.value(2);
    }
}

QString ScriptCommands::plainName(int index) const
{
    // For example, "@Pause " becomes "Pause".
    QString plain = m_names.at(index).trimmed();
    if (plain.startsWith(QLatin1Char('@')))
        plain.remove(0, 1);
    return plain;
}

int ScriptCommands::indexOf(const QString &text) const
{
    // The scan is linear and the first match wins. Prefixing "@" lets a script's "pause" or
    // "PAUSE" find "@Pause ", while "@pause" still matches directly.
    const QString wanted = text.trimmed().toLower();
    const QString global = QLatin1Char('@') + wanted;
    for (int i = 0; i < m_names.size(); ++i) {
        const QString name = m_names.at(i).trimmed().toLower();
        if (name == wanted || name == global)
            return i;
    }
    return -1;
}

QString ScriptCommands::syntaxText(const QString &word) const
{
    const int i = indexOf(word);
    if (i < 0)
        return {};
    // The untrimmed name keeps the space between a Sub's name and its arguments.
    QString text = m_names.at(i);
    // The "@" is dropped here, but unlike in plainName the trailing space is kept.
    if (text.startsWith(QLatin1Char('@')))
        text.remove(0, 1);
    text += m_syntax.at(i);
    // The check ignores case and looks anywhere in the help. Traced: "Meter_GetValue" gives
    // "Meter_GetValue(ChannelNumber); returns a #", "Relay_OperateRaise" gives "Relay_OperateRaise
    // ChannelNumber, milliseconds", and "PrintMessage" gives "PrintMessage String".
    if (m_help.at(i).contains(QStringLiteral("returns"), Qt::CaseInsensitive))
        text += QLatin1Char(';');
    return text + m_help.at(i);
}

} // namespace korvo
