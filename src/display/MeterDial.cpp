/*
 * Draws one analog channel as a needle gauge. The setters and setAllFields store fields and call
 * refresh only on a change. arrange takes every size and position from DialLayout, and draw paints
 * the panel, scale, labels, needle and hub into the image, then updates the read-out label.
 * DialScale turns values into angles and supplies the alarm bands and ticks, DisplayState turns
 * the alarm inputs into a panel state and flashing, and NumericPicture formats the read-out text.
 * The read-out and the four indicators are child labels over the painted image, and right clicks
 * and double clicks on the read-out are passed on as signals.
 */
#include "MeterDial.h"

#include "DisplayState.h"
#include "InstrumentTexts.h"
#include "LampPictures.h"
#include "NumericPicture.h"
#include "Program.h"
#include "modGdiDrawing.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <cmath>

using namespace modGdiDrawing;

namespace {

// This is the bounding box that QPainterPath arcs need for a circle of radius r about (cx, cy).
QRectF circle(double cx, double cy, double r)
{
    return QRectF(cx - r, cy - r, 2 * r, 2 * r);
}

// QPainterPath takes arc angles in degrees, while DialScale works in radians.
double degrees(double radians)
{
    return radians * 180.0 / double(DialScale::Pi);
}
} // namespace

MeterDial::MeterDial(Program &program, QWidget *parent) : InstrumentSurface(program, parent)
{
    m_lblDigital = new QLabel(QStringLiteral("-10.000"), this);
    m_lblDigital->setAlignment(Qt::AlignCenter);
    m_lblDigital->setAutoFillBackground(true);
    m_lblDigital->setToolTip(QString::fromLatin1(InstrumentTexts::ReadoutTip));
    m_lblDigital->setFont(QFont(QStringLiteral("Arial"), 18));
    watchForBalloon(m_lblDigital);
    const QStringList tips = InstrumentTexts::dialIndicatorTips();
    for (size_t i = 0; i < m_imgAlarms.size(); ++i)
        m_imgAlarms[i] = newIndicator(tips.at(qsizetype(i)));
    // This overwrites the placeholder text with the formatted default value and sets the read-out
    // colours before any draw.
    updateReadout();
}

void MeterDial::setMeterMIN(float v)
{
    if (m_scale.min == v)
        return;
    m_scale.min = v;
    // The new bottom is always stored, but a repaint follows only when it lies below the top;
    // otherwise the repaint waits for a setMeterMAX that lifts the top above it.
    if (v < m_scale.max)
        refresh();
}

void MeterDial::setMeterMAX(float v)
{
    if (m_scale.max == v)
        return;
    m_scale.max = v;
    // Same rule as setMeterMIN: a top that is not above the bottom is stored without a repaint.
    if (v > m_scale.min)
        refresh();
}

void MeterDial::setAllFields(const QString &mtrLabelVal, const QString &mtrUnitLabelVal, quint8 mtrUnitIndexVal,
                             quint8 mtrModeVal, quint8 mtrMultChannelVal, float minScaleVal, float maxScaleVal,
                             float lowACVal, float highACVal, float lowANCVal, float highANCVal, int inMeterDisplay,
                             bool FlashC, bool FlashNC, const QString &MeterFormat, quint8 alarmEnables)
{
    bool changed = false;
    QFont font = m_lblDigital->font();
    // The read-out takes the program's display font, not bold; such a font change counts as a
    // change, so it triggers the final refresh.
    if (font.family() != program().DisplayFontName || font.bold()) {
        font.setFamily(program().DisplayFontName);
        font.setBold(false);
        m_lblDigital->setFont(font);
        changed = true;
    }
    // One generic lambda serves the strings, bytes, floats, ints and bools below; any differing
    // field sets changed, so the whole call ends in one refresh at most.
    const auto take = [&changed](auto &field, const auto &value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    take(m_caption, mtrLabelVal);
    take(m_unit, mtrUnitLabelVal);
    take(m_unitIndex, mtrUnitIndexVal);
    take(m_mode, mtrModeVal);
    take(m_multChannel, mtrMultChannelVal);
    // A scale whose top is not above its bottom is refused as a whole.
    if (maxScaleVal > minScaleVal) {
        // For example, a minimum of 10 and a maximum of 5 leave both old ends in place, while the
        // alarm limits below still take their new values.
        take(m_scale.min, minScaleVal);
        take(m_scale.max, maxScaleVal);
    }
    take(m_scale.criticalLow, lowACVal);
    take(m_scale.criticalHigh, highACVal);
    take(m_scale.warningLow, lowANCVal);
    take(m_scale.warningHigh, highANCVal);
    take(m_scale.displayMode, inMeterDisplay);
    take(m_flashC, FlashC);
    take(m_flashNC, FlashNC);
    take(m_format, MeterFormat);
    // The byte is widened to int, the type alarmEnables() reports, before the comparison.
    take(m_scale.alarmEnables, int(alarmEnables));
    if (changed)
        refresh();
}

void MeterDial::setCalibrationFields(const QString &mtrUnitLabelVal, quint8 mtrUnitIndexVal, quint8 mtrModeVal,
                                     quint8 mtrMultChannelVal)
{
    // These four are stored without a comparison or a refresh, so a new unit label appears only at
    // the next paint.
    m_unit = mtrUnitLabelVal;
    m_unitIndex = mtrUnitIndexVal;
    m_mode = mtrModeVal;
    m_multChannel = mtrMultChannelVal;
}

// The list of alarm texts is not used; the four indicators take the on or off picture from alS and
// get their tooltips back.
void MeterDial::DisplayInfo(const std::array<bool, 4> &alS, const QStringList &, const QString &TTtext)
{
    m_tooltip = TTtext;
    const QStringList tips = InstrumentTexts::dialIndicatorTips();
    for (size_t i = 0; i < m_imgAlarms.size(); ++i) {
        m_imgAlarms[i]->setPixmap(QPixmap::fromImage(LampPictures::indicator(alS[i])));
        m_imgAlarms[i]->setToolTip(tips.at(qsizetype(i)));
    }
}

QString MeterDial::readoutText() const
{
    return NumericPicture::readout(m_value, m_format, m_unit);
}

void MeterDial::arrange()
{
    // The layout depends on the angle of the scale's top and on the first indicator's height from
    // before this call places it.
    m_layout = DialLayout::compute(width(), height(), m_scale.valueToAngle(m_scale.max),
                                   m_imgAlarms[0]->height());
    QFont font = m_lblDigital->font();
    font.setPointSize(m_layout.readoutFontPoints);
    m_lblDigital->setFont(font);
    m_lblDigital->setGeometry(0, m_layout.readoutTop, width(), m_layout.readoutHeight);
    int left = m_layout.indicatorLeft;
    // The indicators run left to right, one indicatorSize plus indicatorGap apart: with a left of
    // 10, a size of 12 and a gap of 4, their left edges are 10, 26, 42 and 58.
    for (QLabel *img : m_imgAlarms) {
        img->setGeometry(left, m_layout.indicatorTop, m_layout.indicatorSize, m_layout.indicatorSize);
        left += m_layout.indicatorSize + m_layout.indicatorGap;
    }
}

void MeterDial::updateState()
{
    DisplayState::Inputs in;
    in.monitored = m_scale.monitored();
    in.active = m_active;
    in.trigger = m_trigger;
    in.online = m_online;
    in.flashCritical = m_flashC;
    in.flashWarning = m_flashNC;
    // The previous state goes in so the next one can depend on it; draw and updateReadout both
    // read m_state afterward.
    m_state = DisplayState::next(DisplayState::DialCodes, in, m_state);
    setFlashing(DisplayState::flashing(DisplayState::DialCodes, in));
}

void MeterDial::draw(QImage &image)
{
    // The state is stepped before anything is painted, so the panel and the read-out colour show
    // the same state.
    updateState();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const DialLayout &l = m_layout;
    DrawStatePanel(p, 0, 0, l.pixelWidth, l.pixelHeight, m_state, InstrumentColours::Outer, m_online);
    drawScale(p);
    // On dials of radius above 55 the end labels are painted before the needle; on smaller ones
    // they are painted after it, so the needle cannot cover them.
    if (l.radius > 55)
        drawEndLabels(p);
    DrawCenteredText(p, m_caption, int(std::lround(l.pixelWidth / 2.0)), 3, l.captionFont, 700,
                     program().DisplayFontName, InstrumentColours::Caption);
    // The unit text sits 0.1 radius plus one ring width below the dial centre.
    DrawCenteredText(p, m_unit, int(std::lround(l.pixelWidth / 2.0)),
                     int(std::lround(l.cy + 0.1 * l.radius + l.ring)), l.unitFont, 400, program().DisplayFontName,
                     Rgb{0, 0, 0});
    drawNeedle(image, p);
    if (l.radius <= 55)
        drawEndLabels(p);
    // This ends the painter that drawNeedle opened again, so the image is complete before the
    // read-out label is updated.
    p.end();
    updateReadout();
}

void MeterDial::drawScale(QPainter &p)
{
    const DialLayout &l = m_layout;
    const double R = l.radius;
    const double s = l.ring;
    const auto at = [&l](double d, double a) { return QPointF(polar(l.cx, l.cy, d, a)); };
    if (m_scale.valid()) {
        const double aMax = m_scale.valueToAngle(m_scale.max);
        const double aMin = m_scale.valueToAngle(m_scale.min);
        const double r0 = 0.1 * R;
        // d is the radius at which each end of the face steps out; a larger scale font or a
        // smaller sin(aMax) pulls it further in.
        const double d = 0.8 * R - l.scaleFont / std::sin(aMax);
        // The outline runs out along the top ray to R, steps down, arcs across to the bottom side,
        // steps, returns in to the hub radius, then wraps round the hub the long way (aMax + 2π −
        // aMin).
        QPainterPath outline(at(r0, aMax));
        outline.lineTo(at(R, aMax));
        outline.lineTo(at(R, aMax).x(), at(d, aMax).y());
        outline.lineTo(at(d, aMax));
        outline.arcTo(circle(l.cx, l.cy, R), degrees(aMax), degrees(aMin - aMax));
        outline.lineTo(at(R, aMin).x(), at(d, aMin).y());
        outline.lineTo(at(d, aMin));
        outline.lineTo(at(r0, aMin));
        outline.arcTo(circle(l.cx, l.cy, r0), degrees(aMin), degrees(aMax + 2 * double(DialScale::Pi) - aMin));
        outline.closeSubpath();

        const int bw = std::max(1, int(std::lround(0.25 * s)));
        QPainterPathStroker wide;
        // The wide stroke reaches s + bw/2 beyond the outline, and its edge is drawn with a pen bw
        // wide; the fills below cover the part within s, so a border about bw wide stays visible
        // at the outer edge.
        wide.setWidth(std::lround(2 * s + bw));
        p.strokePath(wide.createStroke(outline), QPen(toColor(InstrumentColours::FaceBorder), bw));
        QPainterPathStroker inner;
        // std::lround returns long, so the lower bound is written 1L to match it.
        inner.setWidth(std::max(1L, std::lround(2 * s)));
        // Filling both shapes in one colour covers their union without a costly path union.
        p.fillPath(outline, toColor(InstrumentColours::FaceFill));
        p.fillPath(inner.createStroke(outline), toColor(InstrumentColours::FaceFill));
    }

    p.setPen(QPen(Qt::black, 1));
    for (const DialScale::Band &band : m_scale.bands()) {
        const double t1 = m_scale.valueToAngle(band.to);
        const double t2 = m_scale.valueToAngle(band.from);
        // A band is drawn only when band.to's angle is below band.from's; any other band,
        // including an empty one, is skipped.
        if (!(t1 < t2))
            continue;
        // Below 0.016 radians (about 0.9 degrees) the sector uses straight chords instead of arcs.
        const bool arcs = t2 - t1 >= 0.016;
        QPainterPath sector(at(0.8 * R, t1));
        sector.lineTo(at(R, t1));
        if (arcs)
            sector.arcTo(circle(l.cx, l.cy, R), degrees(t1), degrees(t2 - t1));
        else
            sector.lineTo(at(R, t2));
        sector.lineTo(at(0.8 * R, t2));
        if (arcs)
            sector.arcTo(circle(l.cx, l.cy, 0.8 * R), degrees(t2), -degrees(t2 - t1));
        else
            sector.lineTo(at(0.8 * R, t1));
        sector.closeSubpath();
        p.setBrush(toColor(band.colour));
        p.drawPath(sector);
    }

    p.setBrush(Qt::NoBrush);
    for (const DialScale::Tick &tick : m_scale.ticks()) {
        const double a = m_scale.valueToAngle(tick.value);
        // Each tick starts on the band's inner radius 0.8R; the zero tick is 0.1R long and every
        // other tick 0.05R.
        p.drawLine(polar(l.cx, l.cy, 0.8 * R, a), polar(l.cx, l.cy, 0.8 * R + (tick.isZero ? 0.1 : 0.05) * R, a));
    }
}

void MeterDial::drawEndLabels(QPainter &p)
{
    const DialLayout &l = m_layout;
    const double aMin = m_scale.valueToAngle(m_scale.min);
    const double aMax = m_scale.valueToAngle(m_scale.max);
    // Both end labels share this y, which is taken from the bottom end's angle.
    const int y = int(std::lround(l.cy - 0.8 * l.radius * std::sin(aMin) + 2));
    const QString &font = program().DisplayFontName;
    const int xMin = int(std::lround(l.cx + 0.8 * l.radius * std::cos(aMin)));
    // With a scale that is not valid, only the bottom label is shown, in bold and in the
    // InvalidScale colour.
    if (!m_scale.valid()) {
        DrawCenteredText(p, m_scale.minLabel(), xMin, y, l.scaleFont, 700, font, InstrumentColours::InvalidScale);
        return;
    }
    DrawCenteredText(p, m_scale.minLabel(), xMin, y, l.scaleFont, 400, font, Rgb{0, 0, 0});
    DrawCenteredText(p, m_scale.maxLabel(), int(std::lround(l.cx + 0.8 * l.radius * std::cos(aMax))), y, l.scaleFont,
                     400, font, Rgb{0, 0, 0});
}

void MeterDial::drawNeedle(QImage &image, QPainter &p)
{
    const DialLayout &l = m_layout;
    const float t = m_scale.valueToAngle(m_value);
    const double L = 1.05 * l.radius;
    // The needle's base is 4% of its length wide, with b1 and b2 at right angles to the needle on
    // either side of the centre.
    const double b = 0.02 * L;
    const QPoint b1 = polar(l.cx, l.cy, b, t + DialScale::Pi / 2);
    const QPoint b2 = polar(l.cx, l.cy, b, t - DialScale::Pi / 2);
    const QPoint tip = polar(l.cx, l.cy, L, t);
    p.setPen(Qt::NoPen);
    p.setBrush(toColor(InstrumentColours::NeedleFill));
    const QPoint triangle[3] = {b1, tip, b2};
    p.drawPolygon(triangle, 3);
    // The pixel routines write the image directly; the painter must have flushed first.
    p.end();
    DrawAntialiasedLine(image, b1, tip, InstrumentColours::NeedleEdge, 1);
    DrawAntialiasedLine(image, tip, b2, InstrumentColours::NeedleEdge, 1);

    const double r = 0.1 * l.radius;
    QPainterPath hub;
    hub.addEllipse(circle(l.cx, l.cy, r));
    const QRectF box = hub.boundingRect();
    // The gradient's centre lies a quarter of the way into the hub's box from the upper left, with
    // a radius of three quarters of its width.
    FillRadialGradient(image, hub, box.left() + 0.25 * box.width(), box.top() + 0.25 * box.height(),
                       0.75 * box.width(), InstrumentColours::HubInner, InstrumentColours::HubOuter);
    // begin resets the painter's settings, so antialiasing is switched off again before the hub
    // rim is drawn.
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(toColor(InstrumentColours::NeedleEdge), 1));
    p.drawEllipse(circle(l.cx, l.cy, r));
}

void MeterDial::updateReadout()
{
    m_lblDigital->setText(readoutText());
    // The read-out's text colour follows the panel state and the online flag, on a black
    // background.
    const Rgb fore = DisplayState::readoutColour(m_state, m_online);
    QPalette pal = m_lblDigital->palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, toColor(fore));
    m_lblDigital->setPalette(pal);
}

bool MeterDial::eventFilter(QObject *watched, QEvent *event)
{
    // Only clicks on the read-out are turned into signals: a right-button release and a double
    // click.
    if (watched == m_lblDigital) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            emit RightClick();
        else if (event->type() == QEvent::MouseButtonDblClick)
            emit DoubleClick();
    }
    return InstrumentSurface::eventFilter(watched, event);
}
