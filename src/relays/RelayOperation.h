#pragma once

#include "RelayAudit.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>

class Program;
class Site;
struct EEPromImage;

// Turns presses of a site's relay buttons into unit commands, within the relay protection key
// and the user's rights, and keeps which relays the user (software) and the unit (hardware)
// forbid, for every relay control of the site to show.
class RelayOperation : public QObject
{
    Q_OBJECT
public:
    static constexpr int Momentary = 255;
    static constexpr int RaiseButton = 0;
    static constexpr int LowerButton = 1;
    // How long a momentary press asks the unit to hold the relay if no release comes.
    static constexpr quint8 MomentaryHold = 60;
    // The main chassis is group 0, its expansion chassis groups 1 to 3.
    static constexpr int LastGroup = 3;

    struct Restrictions
    {
        bool swRaise = false;
        bool swLower = false;
        bool hwRaise = false;
        bool hwLower = false;
    };

    RelayOperation(Program &program, Site &site, QObject *parent = nullptr);

    // shift: modifier keys of the press (Shift 1, Control 2, Alt 4); latchState: 255 momentary,
    // else the latching relay's shown state (0 open, 1 closed).
    // Each returns whether the command went out: queued for the unit, or taken by its web server.
    bool press(int channel, int button, int shift, int latchState);
    bool release(int channel, int button);
    // A momentary press that a release is meant to follow at once: a refusal or a press left
    // alone is kept in the audit trail as the pulse that was asked for.
    bool pressForPulse(int channel, int button, int shift);
    // A release of a relay that an earlier run of a command-line client pressed.
    bool releaseAfterEarlierPress(int channel, int button)
    {
        m_pressed = true;
        return release(channel, button);
    }
    bool pressPending() const { return m_pressed; }

    // One character per relay, raise then lower for each channel: only "1" allows.
    void SetSWRelayRestriction(const QString &swRestStr);
    // The unit's own restrictions bind the Controller level only.
    void SetHWRelayRestriction();
    const Restrictions &restrictions(int channel) const { return m_restrictions.at(size_t(channel)); }
    // Whether the user (software) or the unit (hardware) bars the relay (channel from 0).
    bool restricted(int channel, int button) const;

    // Scripts: a momentary press without modifier keys of channel cIndex (from 1), held for ts
    // milliseconds while the event loop runs. A relay the user or the unit restricts is refused
    // as its disabled button would be. False when nothing was pressed.
    bool Relay_OperateRaise(int cIndex, double ts) { return operate(cIndex, RaiseButton, ts); }
    bool Relay_OperateLower(int cIndex, double ts) { return operate(cIndex, LowerButton, ts); }

    // Stores restriction flags the unit reported: whichgroup 255 with four bytes each covers
    // every channel, otherwise the first byte of each covers group whichgroup.
    static void ProcessRelayRestrictions(EEPromImage &image, const QByteArray &lower, const QByteArray &raise,
                                         int whichgroup);
    static QString protectionKeyName(int key);

signals:
    void restrictionsChanged(int channel);

private:
    void storeUnitRestrictions(const QByteArray &restrictions, quint8 flag);
    void storeWebRestrictions(int group, const QString &lower, const QString &raise);
    bool accessAllowed(const QString &action, int channel, int button);
    bool send(int channel, int button, bool closing, int latchState);
    bool operate(int cIndex, int button, double ts);
    int shownChannels() const;
    void setRestrictions(int channel, const Restrictions &r);
    void log(const QString &text);

    Program &m_program;
    Site &m_site;
    bool m_pressed = false;
    RelayAudit m_audit;
    // What a refused press is kept as: a press of a button, or a script's whole pulse.
    QString m_pressAction = QStringLiteral("Relay press");
    std::array<Restrictions, 32> m_restrictions{};
};
