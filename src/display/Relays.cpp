/*
 * Builds a raise and a lower item, each a push button, a state lamp and a mouse-transparent frame
 * over the button, plus a hidden tie picture. The setters change an item's fields and then bring
 * its caption, lamp picture or enabling up to date through RelayButtonRules. arrange() places
 * everything from the widget's size in twips, and draw() paints the state panel and caption.
 * Presses on an enabled button or lamp pass through the event filter and become MouseDown and
 * MouseUp signals; button clicks also emit LeftClick.
 */
#include "Relays.h"

#include "InstrumentTexts.h"
#include "LampPictures.h"
#include "Program.h"
#include "RelayButtonRules.h"
#include "Twips.h"
#include "modGdiDrawing.h"
#include "modWait.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <cmath>

using namespace modGdiDrawing;

namespace {
int modifierBits(Qt::KeyboardModifiers m)
{
    // Shift is 1, Control 2, Alt 4, so Shift with Alt gives 5.
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}
} // namespace

Relays::Relays(Program &program, QWidget *parent) : InstrumentSurface(program, parent)
{
    const char *captions[2] = {"Raise / On", "Lower / Off"};
    const char *tips[2] = {InstrumentTexts::RaiseButtonTip, InstrumentTexts::LowerButtonTip};
    const char *names[2] = {"Raise", "Lower"};
    for (int i = 0; i < 2; ++i) {
        Item &item = m_items[size_t(i)];
        item.caption = QString::fromLatin1(names[i]);
        // This text lasts only until refreshCaption below, which shows names[i] because latch
        // starts false.
        item.button = new QPushButton(QString::fromLatin1(captions[i]), this);
        item.button->setToolTip(QString::fromLatin1(tips[i]));
        item.button->setFont(QFont(QStringLiteral("Arial"), 12));
        item.button->installEventFilter(this);
        item.lamp = new QLabel(this);
        item.lamp->setScaledContents(true);
        // The lamp is filtered too, so pressing the lamp also raises MouseDown.
        item.lamp->installEventFilter(this);
        item.frame = new QFrame(this);
        // The frame lies over the button and must not take its clicks.
        item.frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        item.frame->hide();
        connect(item.button, &QPushButton::clicked, this, [this, i] { emit LeftClick(i); });
        refreshCaption(i);
        item.lamp->setPixmap(QPixmap::fromImage(LampPictures::lamp(lampPicture(i))));
    }
    m_imgTied = new QLabel(this);
    m_imgTied->setScaledContents(true);
    m_imgTied->setPixmap(QPixmap::fromImage(LampPictures::tied()));
    m_imgTied->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_imgTied->hide();
}

int Relays::lampPicture(int i) const
{
    return m_items.at(size_t(i)).state ? RelayButtonRules::ClosedLamp : RelayButtonRules::OpenLamp;
}

bool Relays::tiedShown() const
{
    // isHidden reports the tie flag itself, even while the panel is not shown.
    return !m_imgTied->isHidden();
}

bool Relays::RelayRaiseEnable() const
{
    // The button's enabled state, so a restriction reads as disabled.
    return m_items[Raise].button->isEnabled();
}

bool Relays::RelayLowerEnable() const
{
    return m_items[Lower].button->isEnabled();
}

void Relays::setState(int i, bool v)
{
    Item &item = m_items[size_t(i)];
    // The lamp image is only redrawn on a change, but the caption is always refreshed because a
    // latched caption depends on the state.
    if (item.state != v) {
        item.state = v;
        item.lamp->setPixmap(QPixmap::fromImage(LampPictures::lamp(lampPicture(i))));
    }
    refreshCaption(i);
}

void Relays::setLatch(int i, bool v)
{
    m_items[size_t(i)].latch = v;
    refreshCaption(i);
}

void Relays::setMomentaryCaption(int i, const QString &v)
{
    m_items[size_t(i)].caption = v;
    refreshCaption(i);
}

void Relays::refreshCaption(int i)
{
    const Item &item = m_items[size_t(i)];
    item.button->setText(RelayButtonRules::caption(item.latch, item.state, item.caption, item.onLabel, item.offLabel));
}

void Relays::setRelayCaption(const QString &v)
{
    // A change of the program's display font alone is enough to re-apply the font.
    if (v == m_caption && m_fontFace == program().DisplayFontName)
        return;
    m_caption = v;
    m_fontFace = program().DisplayFontName;
    const QString face = m_fontFace.isEmpty() ? QStringLiteral("Arial") : m_fontFace;
    for (Item &item : m_items) {
        // The point size set by arrange() is kept; only the family and weight change.
        QFont f = item.button->font();
        f.setFamily(face);
        f.setBold(false);
        item.button->setFont(f);
    }
    refresh();
}

void Relays::setRelaysTied(bool tied)
{
    m_imgTied->setVisible(tied);
}

void Relays::setVisibleItem(int i, bool v)
{
    Item &item = m_items[size_t(i)];
    // The requested visibility is kept apart from the widgets', so the getter answers even while
    // the panel is hidden; the frame is left as it is.
    item.visible = v;
    item.button->setVisible(v);
    item.lamp->setVisible(v);
}

void Relays::ShowLEDState(int index, bool newvalue)
{
    // Only the lamp is shown or hidden; at() throws for an index other than 0 or 1.
    m_items.at(size_t(index)).lamp->setVisible(newvalue);
}

void Relays::applyEnable(int i, bool e)
{
    Item &item = m_items[size_t(i)];
    const RelayButtonRules::Enabling en = RelayButtonRules::enabling(e, item.swRestrict, item.hwRestrict);
    item.frame->setVisible(en.frameVisible);
    // The colour is set even when the frame stays hidden.
    item.frame->setStyleSheet(QStringLiteral("QFrame { border: 3px solid rgb(%1, %2, %3); background: transparent; }")
                                  .arg(en.frameColour.r)
                                  .arg(en.frameColour.g)
                                  .arg(en.frameColour.b));
    // Keeps the frame stacked above its button.
    item.frame->raise();
    item.button->setEnabled(en.enabled);
    // The lamp follows the button, but the event filter only looks at the button's state.
    item.lamp->setEnabled(en.enabled);
}

void Relays::setRestriction(int i, bool v, bool hardware)
{
    Item &item = m_items[size_t(i)];
    bool &field = hardware ? item.hwRestrict : item.swRestrict;
    if (field == v)
        return;
    field = v;
    // Setting a restriction asks for disabled and clearing it asks for enabled; the other
    // restriction still wins, so clearing hardware while software holds gives a yellow frame and a
    // disabled button.
    applyEnable(i, !v);
}

void Relays::setOnline(bool v)
{
    if (m_online == v)
        return;
    m_online = v;
    refresh();
}

void Relays::timedPress(int i, double ts)
{
    // A press with no modifiers in momentary state, then the release after modWait::Wait(ts).
    emit MouseDown(i, 0, MomentaryState);
    modWait::Wait(ts);
    emit MouseUp(i);
}

void Relays::arrange()
{
    const double W = Twips::fromPixels(width());
    const double H = Twips::fromPixels(height());
    const auto px = [](double twips) { return PixelsFromTwips(twips); };
    // 17% of the pixel height, at most 25: height 100 gives 17, height 200 gives 25.
    m_captionHeight = std::min(25, int(std::lround(0.17 * height())));
    for (Item &item : m_items) {
        QFont f = item.button->font();
        // 12% of the pixel height in points, never below 1.
        f.setPointSizeF(std::max(1.0, 0.12 * height()));
        item.button->setFont(f);
    }
    // With H = 3000 twips: bh = 900, t0 = 750, t1 = round(900 + 750 + 60) = 1710.
    const double bh = std::round(0.3 * H);
    const double t0 = std::round(0.25 * H);
    const double s = 0.15 * H;
    // The lamp is a square of side s ending at 15% of the width, and the button starts 1.1 s from
    // the lamp's left edge, leaving a gap of 0.1 s.
    const double lampLeft = std::round(0.15 * W) - s;
    const double buttonLeft = lampLeft + 1.1 * s;
    const double t1 = std::round(bh + t0 + 0.02 * H);
    const double tops[2] = {t0, t1};
    for (int i = 0; i < 2; ++i) {
        Item &item = m_items[size_t(i)];
        const QRect buttonRect(px(buttonLeft), px(tops[i]), px(0.74 * W), px(bh));
        item.button->setGeometry(buttonRect);
        item.lamp->setGeometry(px(lampLeft), px(tops[i] + 0.5 * bh - 0.5 * s), px(s), px(s));
        // The frame covers exactly the button's rectangle.
        item.frame->setGeometry(buttonRect);
    }
    m_imgTied->setGeometry(px(0.75 * W), px(t0 + (bh - 0.02 * H) / 2),
                           px(0.35 * W), px(0.35 * H));
}

void Relays::draw(QImage &image)
{
    QPainter p(&image);
    DrawStatePanel(p, 0, 0, width(), height(), 1, InstrumentColours::Outer, m_online);
    // The caption is centred on the width, 6 pixels from the top, in bold (weight 700).
    DrawCenteredText(p, m_caption, int(std::lround(width() / 2.0)), 6, m_captionHeight, 700,
                     program().DisplayFontName, InstrumentColours::Caption);
}

int Relays::indexOf(QObject *watched) const
{
    // Returns the item whose button or lamp is watched; other objects give -1.
    for (int i = 0; i < 2; ++i)
        if (watched == m_items[size_t(i)].button || watched == m_items[size_t(i)].lamp)
            return i;
    return -1;
}

bool Relays::eventFilter(QObject *watched, QEvent *event)
{
    const int i = indexOf(watched);
    // A disabled item sends no signals and the event goes on unchanged.
    if (i >= 0 && m_items[size_t(i)].button->isEnabled()) {
        const Item &item = m_items[size_t(i)];
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *e = static_cast<QMouseEvent *>(event);
            // Latching items send their current state as 0 or 1; momentary ones send 255.
            emit MouseDown(i, modifierBits(e->modifiers()), item.latch ? int(item.state) : MomentaryState);
        } else if (event->type() == QEvent::MouseButtonRelease && !item.latch) {
            emit MouseUp(i);
        }
    }
    // No event is consumed, so the button still gets its click and LeftClick follows the
    // MouseDown.
    return InstrumentSurface::eventFilter(watched, event);
}
