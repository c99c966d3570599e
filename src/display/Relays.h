/*
 * Declares the relay panel widget. Each relay's state, latch mode, captions, restrictions and
 * requested visibility live in an Item, indexed by Raise and Lower. The property-style accessors
 * forward to private helpers that keep the item's button, lamp and frame in step. Presses leave
 * the widget as the LeftClick, MouseDown and MouseUp signals.
 */
#pragma once

#include "InstrumentSurface.h"

#include <array>

class QFrame;
class QLabel;
class QPushButton;

// A channel's raise and lower relays: a caption, one button per relay with a state lamp, the
// tie picture and a coloured frame round a button the user may not press. Pressing only raises
// events; the site turns them into unit commands and the unit's report sets the states.
class Relays : public InstrumentSurface
{
    Q_OBJECT
public:
    static constexpr int Raise = 0;
    static constexpr int Lower = 1;
    // The latchState that MouseDown carries for a momentary press, set apart from a latched item's
    // 0 or 1.
    static constexpr int MomentaryState = 255;

    explicit Relays(Program &program, QWidget *parent = nullptr);

    // The state comes from setRelayRaiseState, not from presses.
    bool RelayRaiseState() const { return m_items[Raise].state; }
    void setRelayRaiseState(bool v) { setState(Raise, v); }
    bool RelayLowerState() const { return m_items[Lower].state; }
    void setRelayLowerState(bool v) { setState(Lower, v); }
    void setRelayLatchRaise(bool v) { setLatch(Raise, v); }
    void setRelayLatchLower(bool v) { setLatch(Lower, v); }
    void setRelayRaiseCaption(const QString &v) { setMomentaryCaption(Raise, v); }
    void setRelayLowerCaption(const QString &v) { setMomentaryCaption(Lower, v); }
    // These latched labels are stored without refreshing the caption, so a new label shows at the
    // next state, latch or caption change.
    void setLatchedRelayRaiseONLabel(const QString &v) { m_items[Raise].onLabel = v; }
    void setLatchedRelayRaiseOFFLabel(const QString &v) { m_items[Raise].offLabel = v; }
    void setLatchedRelayLowerONLabel(const QString &v) { m_items[Lower].onLabel = v; }
    void setLatchedRelayLowerOFFLabel(const QString &v) { m_items[Lower].offLabel = v; }
    QString RelayCaption() const { return m_caption; }
    void setRelayCaption(const QString &v);
    void setRelaysTied(bool tied);
    bool RelayRaiseVisible() const { return m_items[Raise].visible; }
    void setRelayRaiseVisible(bool v) { setVisibleItem(Raise, v); }
    bool RelayLowerVisible() const { return m_items[Lower].visible; }
    void setRelayLowerVisible(bool v) { setVisibleItem(Lower, v); }
    // False while a restriction holds, even when enable was asked for.
    bool RelayRaiseEnable() const;
    void setRelayRaiseEnable(bool e) { applyEnable(Raise, e); }
    bool RelayLowerEnable() const;
    void setRelayLowerEnable(bool e) { applyEnable(Lower, e); }
    // Restriction setters do nothing when the value is unchanged.
    void setRelayRaiseSWRestrict(bool v) { setRestriction(Raise, v, false); }
    void setRelayLowerSWRestrict(bool v) { setRestriction(Lower, v, false); }
    void setRelayRaiseHWRestrict(bool v) { setRestriction(Raise, v, true); }
    void setRelayLowerHWRestrict(bool v) { setRestriction(Lower, v, true); }
    bool RelayRaiseSWRestrict() const { return m_items[Raise].swRestrict; }
    bool RelayRaiseHWRestrict() const { return m_items[Raise].hwRestrict; }
    bool RelayLowerSWRestrict() const { return m_items[Lower].swRestrict; }
    bool RelayLowerHWRestrict() const { return m_items[Lower].hwRestrict; }
    // Hides or shows only the lamp, not the button.
    void ShowLEDState(int index, bool newvalue);
    void setOnline(bool v);
    bool online() const { return m_online; }

    // Scripts: a momentary press without modifier keys held for ts milliseconds.
    void RelayRaise(double ts) { timedPress(Raise, ts); }
    void RelayLower(double ts) { timedPress(Lower, ts); }

    // Read-only access to an item's widgets; an index other than 0 or 1 makes at() throw.
    const QPushButton &button(int i) const { return *m_items.at(size_t(i)).button; }
    const QLabel &stateLamp(int i) const { return *m_items.at(size_t(i)).lamp; }
    const QFrame &restrictFrame(int i) const { return *m_items.at(size_t(i)).frame; }
    bool tiedShown() const;
    // The lamp picture shown: 4 closed, 9 open.
    int lampPicture(int i) const;

signals:
    // Comes from the button's clicked signal, after the filtered MouseDown and MouseUp.
    void LeftClick(int index);
    // shift holds the bits Shift 1, Control 2, Alt 4; latchState is 0, 1 or MomentaryState.
    void MouseDown(int bIndex, int shift, int latchState);
    void MouseUp(int bIndex);

protected:
    void draw(QImage &image) override;
    void arrange() override;
    // Both parts are empty, so the panel shows no tooltip text of its own.
    QString tooltipTitle() const override { return QString(); }
    QString tooltipBody() const override { return QString(); }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Item
    {
        // The closed state that picks the lamp picture and a latched caption.
        bool state = false;
        // A latching item names its next action and sends only presses.
        bool latch = false;
        QString caption;
        QString onLabel;
        QString offLabel;
        // The two restrictions are kept apart so clearing one leaves the other in force.
        bool swRestrict = false;
        bool hwRestrict = false;
        // The requested visibility, not whether the widgets are on screen now.
        bool visible = true;
        QPushButton *button = nullptr;
        QLabel *lamp = nullptr;
        QFrame *frame = nullptr;
    };
    void setState(int i, bool v);
    void setLatch(int i, bool v);
    void setMomentaryCaption(int i, const QString &v);
    void setVisibleItem(int i, bool v);
    void applyEnable(int i, bool e);
    void setRestriction(int i, bool v, bool hardware);
    void refreshCaption(int i);
    void timedPress(int i, double ts);
    int indexOf(QObject *watched) const;

    std::array<Item, 2> m_items;
    // Drawn as the caption until setRelayCaption replaces it.
    QString m_caption = QStringLiteral("Relay");
    // The font face last applied, compared to skip a repeated setRelayCaption.
    QString m_fontFace;
    bool m_online = false;
    // Set by arrange() and used by draw() as the caption's text height.
    int m_captionHeight = 0;
    // Created in the constructor and hidden until setRelaysTied(true).
    QLabel *m_imgTied;
};
