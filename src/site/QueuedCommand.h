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

    qint32 cmdType = Marker;
    QByteArray address = QByteArray(2, '\0'); // low byte first
    QByteArray length = QByteArray(2, '\0');  // low byte first
    QByteArray data;
    QString tag;

    static QueuedCommand of(qint32 type, const QByteArray &data = QByteArray(), const QString &tag = QString());
    static QueuedCommand memory(qint32 type, int address, int length, const QByteArray &data = QByteArray(),
                                const QString &tag = QString());

    int addressValue() const;
    int lengthValue() const;
};
