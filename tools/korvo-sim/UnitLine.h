#pragma once

#include "FirmwareLoader.h"
#include "FrameDecoder.h"
#include "FaultPlan.h"
#include "ModemDialogue.h"

#include <QObject>
#include <QTimer>
#include <optional>

class SimUnit;

// The unit's serial line: decides what each byte from the line means (a modem command, a framed
// request, raw sound data, a loader packet, the baud confirmation), hands requests to the unit
// and frames its answers. Restarts and the loader's time window live here too.
class UnitLine : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        bool modem = false;             // a modem sits between the line and the unit
        QByteArray answeringNumber;     // the only number the modem answers; empty: any
        int restartMs = 3000;           // a restart keeps the unit deaf this long
        int quietMs = 500;              // a frame or sound page that stalls this long is dropped
        int dialMs = 1500;              // from a dial command to CONNECT
        int loaderIdleMs = 10000;       // a loader that hears nothing this long restarts the unit
    };

    enum class Mode { Command, Data, Voice, Loader, Restarting };

    UnitLine(SimUnit &unit, const Settings &settings, QObject *parent = nullptr);

    Mode mode() const { return m_mode; }
    bool inRecovery() const { return m_recovery; }
    // True while a request has begun on the line and not yet ended.
    bool midFrame() const { return m_decoder.inFrame(); }
    const FirmwareLoader &loader() const { return m_loader; }

    // The speed the line runs at now, as the port sees it (0 when unknown).
    void setLineBaud(int baud) { m_lineBaud = baud; }

    // Power off and on: the unit restarts, and during the restart its loader answers a greeting.
    // In recovery only the loader listens, until a flash completes or the power cycles again.
    void powerCycle(bool recovery = false);

    // The modem's next calls connect, meet a busy line or find no carrier.
    void setDialOutcome(ModemDialogue::Outcome outcome) { m_modem.setOutcome(outcome); }
    // The far modem goes away in the middle of a call: "NO CARRIER", back to modem commands.
    void dropCarrier();

public slots:
    void receive(const QByteArray &bytes);

signals:
    void transmit(const QByteArray &bytes);
    // The unit has taken a new serial speed (after a baud change or a factory reset).
    void baudChanged(int baud);
    // A fault asked for the device to go away instead of an answer.
    void closeRequested();

private:
    void receiveByte(char byte);
    void dataByte(char byte);
    void handleFrame();
    void send(const QByteArray &frame, const std::optional<FaultPlan::Fault> &fault);
    void rawByte(char byte);
    void voiceByte(char byte);
    void loaderByte(char byte);
    void restart(bool recovery = false);
    void restarted();
    void quietTimeout();
    void loaderTimeout();
    void dialComplete();

    SimUnit &m_unit;
    Settings m_settings;
    Mode m_mode;
    FrameDecoder m_decoder;
    ModemDialogue m_modem;
    FirmwareLoader m_loader;
    QTimer m_quiet;
    QTimer m_restart;
    QTimer m_loaderIdle;
    QTimer m_dial;
    QByteArray m_voice;
    int m_voiceLength = 0;
    int m_voicePage = 0;
    int m_lineBaud = 0;
    bool m_recovery = false;  // the program is broken: only the loader runs until a flash completes
};
