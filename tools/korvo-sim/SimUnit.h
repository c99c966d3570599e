#pragma once

#include "FactoryImage.h"
#include "FaultPlan.h"
#include "UnitAlarms.h"
#include "UnitChannels.h"
#include "UnitClock.h"
#include "UnitLogs.h"
#include "UnitMemory.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <optional>

// The simulated unit's brain: checks a request's access code, carries out the command against
// the unit's memory and live state, and says what the answer is and what the line must do next.
// It knows nothing of frames or ports (UnitLine does).
class SimUnit : public QObject
{
    Q_OBJECT
public:
    struct Answer
    {
        enum class Then { Nothing, ReceiveVoice, EnterLoader, Reboot, FactoryReset };

        QByteArray body;           // empty: no answer at all
        bool corrupt = false;      // send with a checksum that does not match
        Then then = Then::Nothing;
        int voiceLength = 0;       // ReceiveVoice: raw bytes that follow, and their page
        int voicePage = 0;
        // How the line misdelivers the answer (split, late, after noise) or closes instead.
        std::optional<FaultPlan::Fault> lineFault;
    };

    // Sound pages: 528 bytes each, this many of them.
    static constexpr int VoicePageSize = 528;
    static constexpr int VoicePages = 4096;

    SimUnit(const UnitVariant &variant, const FactorySettings &factory, quint32 seed,
            QObject *parent = nullptr);

    // Answers one framed request body (access code field, command, parameters).
    Answer handle(const QByteArray &body, bool checksumOk);

    // The access level a computer access code opens, -1 for none.
    int accessLevel(const QByteArray &code) const;

    // Stores the raw sound data that followed an accepted write-voice command.
    void storeVoicePage(int page, const QByteArray &data);
    QByteArray voicePage(int page) const { return m_voice.value(page); }
    const QHash<int, QByteArray> &voicePages() const { return m_voice; }
    // The pages the unit was asked to play from, and the X10 operations it sent ("A5 off"), in order.
    const QList<int> &playedPages() const { return m_played; }
    const QStringList &x10Operations() const { return m_x10; }

    // A complete flash from the loader: the image is kept and names the new firmware version in
    // its last two bytes (major, minor); an image that leaves them erased counts as the next
    // minor version.
    void installFirmware(const QByteArray &flash, const QMap<int, quint8> &fuses);
    const QByteArray &flash() const { return m_flash; }
    const QMap<int, quint8> &fuses() const { return m_fuses; }
    QByteArray firmwareText() const;

    // Restores the factory contents of both memories; the chassis fitted stay as they are.
    void factoryReset();
    // What a restart does to the live state: relays open, the change flags cleared.
    void restart();

    // Lets `seconds` of unit time pass: the clock (when it does not follow the host), the
    // meters' waveforms and inputs' schedules when `metersMove`, and the alarm timers.
    void elapse(double seconds, bool metersMove);
    // Compares the readings with the alarm settings now, `seconds` after the last check.
    void checkAlarms(double seconds = 0);
    // Deterministic mode: every request lets this much unit time pass before it is answered,
    // so that the same requests always get the same answers.
    void setTimePerRequest(double seconds, bool metersMove);

    // Number of poll groups present: the unit itself and its expansion chassis.
    int groups() const;

    // The console and tests reach the unit's parts directly.
    UnitMemory &memory() { return m_memory; }
    UnitChannels &channels() { return m_channels; }
    UnitAlarms &alarms() { return m_alarms; }
    UnitLogs &logs() { return m_logs; }
    UnitClock &clock() { return m_clock; }
    FaultPlan &faults() { return m_faults; }
    // Forgets every asked-for fault, and answers again after a "stop".
    void clearFaults();

    // Every memory write the unit accepted, oldest first, so that a test can tell exactly what
    // a program wrote; kept until cleared.
    struct MemoryWrite
    {
        MemoryPlace::Memory memory;
        int address;
        int length;
    };
    const QList<MemoryWrite> &writeLog() const { return m_writeLog; }
    void clearWriteLog() { m_writeLog.clear(); }

    // Unit-side events that the poll answer's flags byte reports once.
    void requestLogEntry() { m_logNow = true; }
    void noteMemoryChangedAtUnit(MemoryPlace::Memory memory, int address);
    void setSilence(bool silent) { m_silence = silent; }
    void setTemperature(float celsius) { m_temperatureC = celsius; }
    void setBoardRevision(quint8 revision) { m_boardRevision = revision; }

    // The file that keeps the memories between runs: loaded now, written after every change.
    bool useStateFile(const QString &path, QString *error);

signals:
    // One line of what happened at the unit, for whoever watches it.
    void activity(const QString &text);

private:
    struct Request
    {
        quint8 command = 0;
        QByteArray params;
        int level = -1;
        quint8 param(int i) const { return quint8(params.at(i)); }
    };
    using Handler = QByteArray (SimUnit::*)(const Request &, Answer &);
    struct Command
    {
        int level;      // lowest access level allowed
        int minParams;
        Handler handler;
    };

    static const QHash<quint8, Command> &commands();
    // Access level granted by the code at the start of `body`, -1 for none; `next` is the index
    // of the command byte.
    int levelOf(const QByteArray &body, int *next) const;
    // Applies an asked-for fault to the answer; true when the answer is decided by it already.
    bool applyFault(const Request &r, Answer &answer);
    void note(const QString &text);
    void persist();
    QByteArray readMemory(MemoryPlace::Memory memory, const Request &r);
    QByteArray writeMemory(MemoryPlace::Memory memory, const Request &r);
    bool touchesCodes(MemoryPlace::Memory memory, int address, int length, int *masterTouched) const;
    // Whether the access-code records a write touches stay records the unit can use: a
    // computer code of at most 16 characters (the Master's never empty), a telephone code of at
    // most 10 keys of 0 to 9 or "*", at a level up to Master.
    bool codeRecordsValid(MemoryPlace::Memory memory, int address, const QByteArray &data) const;
    bool relayPresent(int channel) const;
    QByteArray relayRefusal(const Request &r, int channel, bool raiseSide) const;
    QByteArray temperatureText() const;
    QByteArray pollText(int group);

    QByteArray ping(const Request &, Answer &);
    QByteArray readMeters(const Request &, Answer &);
    QByteArray seepromRead(const Request &, Answer &);
    QByteArray eepromRead(const Request &, Answer &);
    QByteArray seepromWrite(const Request &, Answer &);
    QByteArray eepromWrite(const Request &, Answer &);
    QByteArray newStack(const Request &, Answer &);
    QByteArray savedStack(const Request &, Answer &);
    QByteArray firmwareVersion(const Request &, Answer &);
    QByteArray activeAlarms(const Request &, Answer &);
    QByteArray relayRestrictions(const Request &, Answer &);
    QByteArray redetect(const Request &, Answer &);
    QByteArray specialChannel(const Request &, Answer &);
    QByteArray momentaryRelay(const Request &, Answer &);
    QByteArray x10(const Request &, Answer &);
    QByteArray latchedRelay(const Request &, Answer &);
    QByteArray alarmIndexOp(const Request &, Answer &);
    QByteArray acknowledgeAll(const Request &, Answer &);
    QByteArray deleteAll(const Request &, Answer &);
    QByteArray reboot(const Request &, Answer &);
    QByteArray factory(const Request &, Answer &);
    QByteArray configureMeter(const Request &, Answer &);
    QByteArray hardwareLog(const Request &, Answer &);
    QByteArray resetModules(const Request &, Answer &);
    QByteArray playAudio(const Request &, Answer &);
    QByteArray writeVoice(const Request &, Answer &);
    QByteArray errorLog(const Request &, Answer &);
    QByteArray clearErrorLog(const Request &, Answer &);
    QByteArray enterLoader(const Request &, Answer &);
    QByteArray setTime(const Request &, Answer &);
    QByteArray setDate(const Request &, Answer &);

    FactorySettings m_factory;
    UnitMemory m_memory;
    UnitChannels m_channels;
    UnitAlarms m_alarms;
    UnitLogs m_logs;
    UnitClock m_clock;
    FaultPlan m_faults;
    QList<MemoryWrite> m_writeLog;
    QHash<int, QByteArray> m_voice;
    QList<int> m_played;
    QStringList m_x10;
    QString m_stateFile;
    QByteArray m_flash;
    QMap<int, quint8> m_fuses;
    bool m_stopped = false;
    double m_requestSeconds = 0;
    bool m_requestMovesMeters = false;
    bool m_logNow = false;
    bool m_memoryChanged = false;
    quint16 m_changedAddress = 0;  // bit 15 set: serial EEPROM
    bool m_silence = false;
    float m_temperatureC = 23.4f;
    quint8 m_boardRevision = 1;
};
