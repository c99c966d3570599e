/*
 * Turns a site's relay presses, releases and script pulses into commands, either queued for the
 * unit or handed to its web server, after the protection key and access level allow them, and
 * reports each command or refusal to the audit. A release goes out only after a press, tracked by
 * m_pressed. Restriction reports from the unit or the web page are first stored in the site's
 * EEPROM image by ProcessRelayRestrictions. SetHWRelayRestriction then derives the hardware flags
 * from that image, while SetSWRelayRestriction sets the software flags from the user's list. Both
 * go through setRestrictions, which signals a channel only when its flags change.
 */
#include "RelayOperation.h"

#include "AccessLevels.h"
#include "EEPromImage.h"
#include "Program.h"
#include "QueuedCommand.h"
#include "Site.h"
#include "SiteRecord.h"
#include "modWait.h"

#include <algorithm>

RelayOperation::RelayOperation(Program &program, Site &site, QObject *parent)
    : QObject(parent), m_program(program), m_site(site), m_audit(program, site)
{
    // What the unit (or its web server) says it bars is stored in the site and applied here, for
    // every caller of the relays alike, with or without a panel.
    connect(&m_site, &Site::hardwareRelayRestrictions, this, &RelayOperation::storeUnitRestrictions);
    connect(&m_site, &Site::webRelayRestrictions, this, &RelayOperation::storeWebRestrictions);
}

void RelayOperation::storeUnitRestrictions(const QByteArray &restrictions, quint8 flag)
{
    // The first half holds the lower bytes and the rest the raise bytes: 8 bytes with flag 255
    // give 4 each. An odd size leaves raise one byte longer, and ProcessRelayRestrictions then
    // refuses the 255 case.
    const qsizetype half = restrictions.size() / 2;
    RelayOperation::ProcessRelayRestrictions(m_site.eeprom(), restrictions.left(half), restrictions.mid(half), flag);
    SetHWRelayRestriction();
}

void RelayOperation::storeWebRestrictions(int group, const QString &lower, const QString &raise)
{
    // The page gives each group's restriction byte as a decimal number; anything else is not one.
    bool lowerOk = false;
    bool raiseOk = false;
    const uint lowerBits = lower.toUInt(&lowerOk);
    const uint raiseBits = raise.toUInt(&raiseOk);
    // The range is checked before the value is narrowed to a byte, so 300 is dropped instead of
    // being stored as 44.
    if (lowerOk && raiseOk && lowerBits <= 255 && raiseBits <= 255 && group >= 0 && group <= LastGroup)
        RelayOperation::ProcessRelayRestrictions(m_site.eeprom(), QByteArray(1, char(lowerBits)),
                                                 QByteArray(1, char(raiseBits)), group);
    // Runs even when the report was dropped, so the flags shown always follow the current image
    // and access level.
    SetHWRelayRestriction();
}

QString RelayOperation::protectionKeyName(int key)
{
    // Keys are sums of modifier bits (Shift 1, Control 2, Alt 4), so 3 is Control+Shift; any other
    // combination is shown as its number.
    switch (key) {
    case 1:
        return QStringLiteral("Shift");
    case 2:
        return QStringLiteral("Control");
    case 3:
        return QStringLiteral("Control+Shift");
    case 4:
        return QStringLiteral("Alt");
    default:
        return QString::number(key);
    }
}

void RelayOperation::log(const QString &text)
{
    m_program.PrintMsg(m_site.siteLabel(), text);
}

bool RelayOperation::accessAllowed(const QString &action, int channel, int button)
{
    // Nobody logged in operates nothing either: only Controllers and above may.
    if (AccessLevels::isControllerOrAbove(m_site.accessLevel()))
        return true;
    log(QStringLiteral("Relays disabled (Invalid Access Level)."));
    m_audit.refused(action, channel, button == RaiseButton, QStringLiteral("access level"));
    return false;
}

bool RelayOperation::press(int channel, int button, int shift, int latchState)
{
    if (channel < 0 || channel >= Site::ChannelCount)
        return false;
    const int key = m_site.record().RelayProtect;
    // The held modifiers must equal the key exactly: with key 2, Control+Shift (3) is refused.
    // With key 0 a press that holds any modifier is refused without a log entry or an audit
    // record.
    if (shift != key) {
        if (key != 0) {
            log(QStringLiteral("Relay Protection is on.  ") + protectionKeyName(key)
                + QStringLiteral(" must be pressed to override protection."));
            m_audit.refused(m_pressAction, channel, button == RaiseButton,
                            QStringLiteral("relay protection (") + protectionKeyName(key)
                                + QStringLiteral(" not held)"));
        }
        return false;
    }
    if (!accessAllowed(m_pressAction, channel, button))
        return false;
    // Set before send, so a release still goes out even when this press's command did not.
    m_pressed = true;
    return send(channel, button, true, latchState);
}

bool RelayOperation::pressForPulse(int channel, int button, int shift)
{
    // Swapped in only for this press, so a refusal on the way is audited as the whole pulse; it is
    // restored at once for ordinary presses.
    m_pressAction = QStringLiteral("Relay pulse");
    const bool pressed = press(channel, button, shift, Momentary);
    m_pressAction = QStringLiteral("Relay press");
    return pressed;
}

bool RelayOperation::release(int channel, int button)
{
    if (!m_pressed || channel < 0 || channel >= Site::ChannelCount)
        return false;
    // Cleared before the access check, so a refused release is not tried again by a later release.
    m_pressed = false;
    if (!accessAllowed(QStringLiteral("Relay release"), channel, button))
        return false;
    return send(channel, button, false, Momentary);
}

bool RelayOperation::send(int channel, int button, bool closing, int latchState)
{
    const bool raise = button == RaiseButton;
    // The command goes to the opposite of the shown state: shown 0 (open) gives latch 1, audited
    // as "Relay latch close". Momentary gives -1.
    const int latch = latchState == Momentary ? -1 : latchState == 0 ? 1 : 0;
    if (m_site.connectionType() == Site::ConnWebServer) {
        // The web server answers at once, so the audit gets an empty tag and the answer text, not
        // a tag to match later.
        const bool taken = m_site.webRelayControl(channel, raise, closing);
        const QString answer = taken ? QStringLiteral("taken by the web server")
                                     : QStringLiteral("not taken by the web server");
        if (closing)
            m_audit.pressed(m_pressAction, channel, raise, latch, QString(), answer);
        else
            m_audit.released(channel, raise, QString(), answer);
        return taken;
    }
    QByteArray params(2, '\0');
    params[0] = char(channel);
    qint32 type = raise ? QueuedCommand::RaiseRelay : QueuedCommand::LowerRelay;
    if (latchState == Momentary) {
        // A press asks the unit to hold the relay for MomentaryHold; a release sends 0.
        params[1] = char(closing ? MomentaryHold : 0);
    } else {
        params[1] = char(raise ? 1 : 0);
        // Shown open (0) closes the latch, shown closed opens it; the second byte then carries the
        // raise flag.
        type = latchState == 0 ? QueuedCommand::CloseLatchedRelay : QueuedCommand::OpenLatchedRelay;
    }
    // The tag travels with the command so the unit's answer can be matched to this record. The
    // press or release is audited only once the queue has taken the command.
    const QString tag = m_audit.nextTag();
    if (!m_site.addCommand(QueuedCommand::of(type, params, tag))) {
        m_audit.refused(closing ? m_pressAction : QStringLiteral("Relay release"), channel, raise,
                        QStringLiteral("the site's command queue is full"));
        return false;
    }
    if (closing)
        m_audit.pressed(m_pressAction, channel, raise, latch, tag);
    else
        m_audit.released(channel, raise, tag);
    return true;
}

bool RelayOperation::restricted(int channel, int button) const
{
    // at() throws for a channel outside 0..31.
    const Restrictions &r = m_restrictions.at(size_t(channel));
    return button == RaiseButton ? r.swRaise || r.hwRaise : r.swLower || r.hwLower;
}

bool RelayOperation::operate(int cIndex, int button, double ts)
{
    if (cIndex < 1 || cIndex > shownChannels())
        return false;
    const QString pulse = QStringLiteral("Relay pulse");
    if (restricted(cIndex - 1, button)) {
        log(QStringLiteral("Relay %1 %2 is restricted: the script's press was refused.")
                .arg(cIndex)
                .arg(button == RaiseButton ? QStringLiteral("Raise") : QStringLiteral("Lower")));
        m_audit.refused(pulse, cIndex - 1, button == RaiseButton, QStringLiteral("relay restricted"));
        return false;
    }
    // A script's press holds no modifier keys, so relay protection holds scripts back too.
    if (!pressForPulse(cIndex - 1, button, 0))
        return false;
    // The event loop runs during the wait, so the site can be stopped before the release.
    modWait::Wait(ts);
    // A site removed during the press has nothing left to release.
    if (m_site.stopped())
        return true;
    release(cIndex - 1, button);
    return true;
}

int RelayOperation::shownChannels() const
{
    // Eight channels per chassis: expansion number 2 gives 24, capped at ChannelCount.
    return std::min(Site::ChannelCount, 8 * (int(m_site.CurExpanNum()) + 1));
}

void RelayOperation::setRestrictions(int channel, const Restrictions &r)
{
    Restrictions &held = m_restrictions.at(size_t(channel));
    if (held.swRaise == r.swRaise && held.swLower == r.swLower && held.hwRaise == r.hwRaise
        && held.hwLower == r.hwLower)
        return;
    held = r;
    emit restrictionsChanged(channel);
}

void RelayOperation::SetSWRelayRestriction(const QString &swRestStr)
{
    // A list cut short restricts the relays it does not reach.
    const auto allows = [&](int at) { return at < swRestStr.size() && swRestStr.at(at) == QLatin1Char('1'); };
    // Channel c reads index 2c for raise and 2c+1 for lower: "1011" allows channel 0 raise but
    // restricts its lower, and allows both for channel 1. Channels not shown keep their flags.
    for (int c = 0; c < shownChannels(); ++c) {
        Restrictions r = m_restrictions.at(size_t(c));
        r.swRaise = !allows(2 * c);
        r.swLower = !allows(2 * c + 1);
        setRestrictions(c, r);
    }
}

void RelayOperation::SetHWRelayRestriction()
{
    // Equality, not "or above": higher levels ignore the unit's restrictions.
    const bool controller = m_site.accessLevel() == AccessLevels::Controller;
    const EEPromImage &image = m_site.eeprom();
    for (int c = 0; c < shownChannels(); ++c) {
        Restrictions r = m_restrictions.at(size_t(c));
        r.hwRaise = controller && image.RelayRestrictRaise.at(size_t(c));
        r.hwLower = controller && image.RelayRestrictLower.at(size_t(c));
        setRestrictions(c, r);
    }
}

void RelayOperation::ProcessRelayRestrictions(EEPromImage &image, const QByteArray &lower, const QByteArray &raise,
                                              int whichgroup)
{
    const auto store = [&](int group, quint8 lowerBits, quint8 raiseBits) {
        for (int b = 0; b < 8; ++b) {
            // Bit b of a group's byte sets channel 8·group+b: lower byte 0x05 for group 1
            // restricts lowering on channels 8 and 10 (counted from 0).
            image.RelayRestrictLower.at(size_t(8 * group + b)) = (lowerBits >> b) & 1;
            image.RelayRestrictRaise.at(size_t(8 * group + b)) = (raiseBits >> b) & 1;
        }
    };
    // 255 covers all four groups at once and needs exactly four bytes of each.
    if (whichgroup == 255) {
        if (lower.size() != 4 || raise.size() != 4)
            return;
        for (int g = 0; g < 4; ++g)
            store(g, quint8(lower.at(g)), quint8(raise.at(g)));
        return;
    }
    if (whichgroup < 0 || whichgroup > 3 || lower.isEmpty() || raise.isEmpty())
        return;
    store(whichgroup, quint8(lower.at(0)), quint8(raise.at(0)));
}
