#pragma once

#include <QByteArray>
#include <QString>

// One request waiting in a site's command queue (or a configuration transfer's queue).
struct QueuedCommand
{
    // What the command timer does with a record.
    enum Type : qint32 {
        Marker = -1,
        Poll = 1,
        ClockCheck = 2,
        SetTime = 3,
        SetDate = 4,
        RaiseRelay = 5,
        LowerRelay = 6,
        OpenLatchedRelay = 7,
        CloseLatchedRelay = 8,
        ConfigureMeter = 9,
        Stop = 10,
        EEPROMWrite = 11,
        EEPROMRead = 12,
        SEEPROMWrite = 13,
        SEEPROMRead = 14,
        ClearHardwareErrorLog = 16,
        HardwareErrorLog = 17,
        X10 = 18,
        ResetModules = 19,
        ReadNewAlarms = 20,
        ReadSavedAlarms = 21,
        MoveAlarmToSaved = 22,
        DeleteNewAlarm = 23,
        DeleteSavedAlarm = 24,
        AcknowledgeAllAlarms = 25,
        DeleteAllAlarms = 26,
        HardwareLog = 27,
        WebServerIP = 28,
        Reboot = 29,
        FactoryReset = 30,
        RedetectExpansions = 31,
        SpecialChannel = 32,
    };

    // Why a record was queued, where that changes what its answer sets off.
    enum class Purpose {
        None,
        RefreshPanel,     // a read of an item the panel shows: the panel is rebuilt after it
        EventBlock,       // a read of the event area: the event schedule takes it, not the images
        OpenErrorLog,     // the operator asked for the hardware error log: written to its file and opened
        SaveErrorLog,     // a poll saw a hardware error: the log goes into the program's error log
        AlarmsForPolling, // the new stack, read because the unit's alarm counter changed
        AlarmsForViewer,  // the alarm stacks, read again for the alarm viewer
    };

    qint32 cmdType = Marker;
    QByteArray address = QByteArray(2, '\0'); // low byte first
    QByteArray length = QByteArray(2, '\0');  // low byte first
    QByteArray data;
    // The queuer's own mark, handed back with the answer: an X10 unit's number, a relay
    // operation's press or release, a calibration sample's text.
    QString tag;
    Purpose purpose = Purpose::None;

    static QueuedCommand of(qint32 type, const QByteArray &data = QByteArray(), const QString &tag = QString());
    static QueuedCommand memory(qint32 type, int address, int length, const QByteArray &data = QByteArray(),
                                const QString &tag = QString());
    QueuedCommand withPurpose(Purpose why) const;

    int addressValue() const;
    int lengthValue() const;
};
