/*
 * Shows one status input as a lamp picture laid over a painted panel, with three small indicator
 * pictures beside it. Each setter compares before storing; on a change it re-picks the lamp
 * picture through showLamp where the colour is affected, and asks for a repaint through refresh.
 * Each draw feeds the stored alarm fields to DisplayState to step the panel state and the
 * flashing, then paints the panel, the caption and the ON or OFF label. arrange places the lamp
 * and the indicators in proportion to the surface. DisplayInfo sets the indicator pictures and the
 * tooltip body, and a double click on the lamp is passed on as DoubleClick.
 */
#include "LEDs.h"

#include "DisplayState.h"
#include "InstrumentTexts.h"
#include "LampColour.h"
#include "LampPictures.h"
#include "Program.h"
#include "Twips.h"
#include "modGdiDrawing.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

using namespace modGdiDrawing;

LEDs::LEDs(Program &program, QWidget *parent) : InstrumentSurface(program, parent)
{
    m_imgLed = new QLabel(this);
    m_imgLed->setScaledContents(true);
    m_imgLed->setToolTip(QString::fromLatin1(InstrumentTexts::LampTip));
    watchForBalloon(m_imgLed);
    const QStringList tips = InstrumentTexts::ledIndicatorTips();
    for (size_t i = 0; i < m_imgAlarms.size(); ++i)
        m_imgAlarms[i] = newIndicator(tips.at(qsizetype(i)));
    // Gives the lamp its first picture: m_status starts false, so this is the OFF colour 6.
    showLamp();
}

void LEDs::showLamp()
{
    // shownLamp picks the ON or OFF colour index by m_status, and LampPictures::lamp clamps it to
    // 1..9.
    m_imgLed->setPixmap(QPixmap::fromImage(LampPictures::lamp(shownLamp())));
}

void LEDs::setLEDStatus(bool v)
{
    if (m_status == v)
        return;
    m_status = v;
    showLamp();
    refresh();
}

void LEDs::setLEDCaption(const QString &v)
{
    // The font face takes part in the comparison, so a caption write with unchanged text still
    // repaints after the program's display font has changed.
    if (m_caption == v && m_fontFace == program().DisplayFontName)
        return;
    m_fontFace = program().DisplayFontName;
    m_caption = v;
    refresh();
}

bool LEDs::setONColor(int index)
{
    // Index 0 stands for the ON default, so setONColor(0) stores 4, while setONColor(10) returns
    // false and leaves colour and picture as they were.
    const auto resolved = LampColour::resolve(index, LampColour::DefaultOn);
    if (!resolved)
        return false;
    if (*resolved != m_onColour) {
        m_onColour = *resolved;
        showLamp();
        refresh();
    }
    return true;
}

bool LEDs::setOFFColor(int index)
{
    // Index 0 stands for the OFF default, so setOFFColor(0) stores 6.
    const auto resolved = LampColour::resolve(index, LampColour::DefaultOff);
    if (!resolved)
        return false;
    if (*resolved != m_offColour) {
        m_offColour = *resolved;
        showLamp();
        refresh();
    }
    return true;
}

void LEDs::setLEDAlarms(quint8 alarmEnables, int varAlarmOnState, bool varFlashC, bool varFlashNC)
{
    // All four values are compared as a group; if any one differs, all four are stored and a
    // single repaint follows.
    if (alarmEnables == m_alarmEnables && varAlarmOnState == m_alarmOnState && varFlashC == m_flashC
        && varFlashNC == m_flashNC)
        return;
    m_alarmEnables = alarmEnables;
    m_alarmOnState = varAlarmOnState;
    m_flashC = varFlashC;
    m_flashNC = varFlashNC;
    refresh();
}

// The second list is not used; alS[i] picks the on or off picture of indicator i, and the tooltips
// are set again on each call.
void LEDs::DisplayInfo(const std::array<bool, 3> &alS, const QStringList &, const QString &TTtext)
{
    m_tooltip = TTtext;
    const QStringList tips = InstrumentTexts::ledIndicatorTips();
    for (size_t i = 0; i < m_imgAlarms.size(); ++i) {
        m_imgAlarms[i]->setPixmap(QPixmap::fromImage(LampPictures::indicator(alS[i])));
        m_imgAlarms[i]->setToolTip(tips.at(qsizetype(i)));
    }
}

void LEDs::arrange()
{
    // Proportions are taken in twips of the current size and converted to pixels one length at a
    // time.
    const double W = Twips::fromPixels(width());
    const double H = Twips::fromPixels(height());
    const auto px = [](double twips) { return PixelsFromTwips(twips); };
    const int size = px(0.1 * H);
    const int left = px(0.05 * W);
    // This reads the indicator's height from before this call's setGeometry, so after a resize the
    // top row settles on the next arrangement.
    const int top0 = px(H) - 2 * (m_imgAlarms[0]->height() + px(60));
    m_imgAlarms[0]->setGeometry(left, top0, size, size);
    // Indicator 0 sits alone on the upper row; 2 and then 1 share the lower row, 30 twips below it
    // and 30 twips apart.
    const int top2 = top0 + size + px(30);
    m_imgAlarms[2]->setGeometry(left, top2, size, size);
    m_imgAlarms[1]->setGeometry(left + size + px(30), top2, size, size);
    // The caption height is a fifth of the pixel height, capped at 25: a height of 100 gives 20, a
    // height of 200 gives 25.
    m_captionHeight = std::min(25, int(std::lround(0.2 * height())));
    const double d = 0.15 * H;
    // The lamp is a square of side 0.3 H centred on (0.5 W, 0.45 H); the centre is rounded in
    // twips before d is taken off.
    m_imgLed->setGeometry(px(std::round(0.5 * W) - d), px(std::round(0.45 * H) - d), px(2 * d), px(2 * d));
}

void LEDs::draw(QImage &image)
{
    DisplayState::Inputs in;
    // Bit 0x80 of the alarm enables marks the input as monitored, and the default of 128 sets it.
    in.monitored = (m_alarmEnables & 0x80) != 0;
    in.active = m_active;
    in.trigger = m_trigger;
    in.online = m_online;
    in.flashCritical = m_flashC;
    in.flashWarning = m_flashNC;
    // The previous state goes in so the next one can depend on it; displayState reports the
    // result.
    m_state = DisplayState::next(DisplayState::LedCodes, in, m_state);
    setFlashing(DisplayState::flashing(DisplayState::LedCodes, in));

    QPainter p(&image);
    DrawStatePanel(p, 0, 0, width(), height(), m_state, InstrumentColours::Outer, m_online);
    const int x = int(std::lround(width() / 2.0));
    DrawCenteredText(p, m_caption, x, 6, m_captionHeight, 700, program().DisplayFontName, InstrumentColours::Caption);
    // The label's top lies 60% of the way down the space under the caption, less 5 pixels: with a
    // height of 100 and a caption of 20, y = 20 + 0.6 * 75 = 65.
    const int y = int(std::lround(m_captionHeight + 0.6 * (height() - m_captionHeight - 5)));
    if (m_status)
        DrawCenteredText(p, m_onLabel, x, y, m_captionHeight, 700, program().DisplayFontName, Rgb{64, 160, 64});
    else
        DrawCenteredText(p, m_offLabel, x, y, m_captionHeight, 700, program().DisplayFontName,
                         InstrumentColours::Caption);
}

bool LEDs::eventFilter(QObject *watched, QEvent *event)
{
    // The event is still handed to the base filter after the signal, so its own handling goes on.
    if (watched == m_imgLed && event->type() == QEvent::MouseButtonDblClick)
        emit DoubleClick();
    return InstrumentSurface::eventFilter(watched, event);
}
