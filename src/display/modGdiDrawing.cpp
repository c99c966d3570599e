/*
 * Draws the instruments' pieces. The state panel and the centred text go through QPainter, while
 * the radial fill and the antialiased line write the pixels of a 32-bit QImage directly; the line
 * mixes each new colour into what is already there through blend. polar turns a needle angle into
 * a pixel, and the twip conversions ignore their orientation flag.
 */
#include "modGdiDrawing.h"

#include "DisplayState.h"
#include "Twips.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace modGdiDrawing {

void DrawStatePanel(QPainter &dc, int left, int top, int right, int bottom, int state, const Rgb &outer,
                    bool online)
{
    const DisplayState::PanelColours p = DisplayState::panel(state, online);
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    // A QRect built from two points includes both of them, hence right - 1 and bottom - 1: the
    // fill covers exactly [left, right) by [top, bottom).
    dc.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), toColor(outer));
    // Rounded rectangles cover right - left by bottom - top pixels, outline included.
    dc.setPen(QPen(toColor(p.border), 1));
    dc.setBrush(toColor(p.frame));
    // The fill is inset 3 pixels on each side, so for left 0 and right 100 the frame spans 0 to 99
    // and the fill 3 to 96, leaving a ring of frame colour around a smaller rounding.
    dc.drawRoundedRect(QRectF(left, top, right - left - 1, bottom - top - 1), 10, 10);
    dc.setBrush(toColor(p.fill));
    dc.drawRoundedRect(QRectF(left + 3, top + 3, right - left - 7, bottom - top - 7), 8.5, 8.5);
    dc.restore();
}

void DrawCenteredText(QPainter &dc, const QString &text, int x, int y, int height, int weight,
                      const QString &faceName, const Rgb &colour)
{
    if (height <= 0 || text.isEmpty())
        return;
    QFont font(faceName);
    font.setPixelSize(height);
    font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    dc.save();
    dc.setFont(font);
    dc.setPen(toColor(colour));
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(text);
    // drawText puts the baseline at the point, so the ascent is added to bring the text's top to
    // y. Half the advance comes off x: a 60-pixel-wide text at x 100 starts at 70.
    dc.drawText(QPoint(x - w / 2, y + fm.ascent()), text);
    dc.restore();
}

void FillRadialGradient(QImage &dc, const QPainterPath &region, double cx, double cy, double radius,
                        const Rgb &inner, const Rgb &outer)
{
    if (region.isEmpty() || radius <= 0)
        return;
    const QRect box = region.boundingRect().toAlignedRect().intersected(dc.rect());
    if (box.isEmpty())
        return;
    // Which pixels lie in the region, found once by filling it into a mask of the box.
    QImage mask(box.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter m(&mask);
        m.translate(-box.topLeft());
        m.fillPath(region, Qt::white);
    }
    const auto mix = [](int a, int b, double t) { return std::min(255, int(std::lround(a * (1 - t) + b * t))); };
    for (int y = box.top(); y <= box.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(dc.scanLine(y));
        const uchar *inside = mask.constScanLine(y - box.top());
        for (int x = box.left(); x <= box.right(); ++x) {
            if (!inside[x - box.left()])
                continue;
            // t is the distance over the radius, capped at 1. With radius 10, a pixel 5 away gets
            // the colours halfway between, and every pixel 10 or more away gets outer exactly.
            const double t = std::min(1.0, std::hypot(x - cx, y - cy) / radius);
            line[x] = qRgb(mix(inner.r, outer.r, t), mix(inner.g, outer.g, t), mix(inner.b, outer.b, t));
        }
    }
}

namespace {
void blend(QImage &dc, int x, int y, const Rgb &c, float f)
{
    // f: weight of the pixel already there.
    if (!dc.rect().contains(x, y))
        return;
    auto *px = reinterpret_cast<QRgb *>(dc.scanLine(y)) + x;
    const auto ch = [f](int colour, int existing) {
        return std::clamp(int(std::lround(colour * (1 - f) + existing * f)), 0, 255);
    };
    *px = qRgb(ch(c.r, qRed(*px)), ch(c.g, qGreen(*px)), ch(c.b, qBlue(*px)));
}
} // namespace

void DrawAntialiasedLine(QImage &dc, QPoint p1, QPoint p2, const Rgb &colour, int width)
{
    // A point has no length, and returning here also keeps dMajor, the divisor below, from being
    // zero.
    if (p1 == p2)
        return;
    // The stroke is split around the ideal line, h pixels on the low side and w2 on the high. For
    // width 3, h is 1 and w2 is 2, so each step blends row - 1 and row + 2 by the fraction and
    // paints row and row + 1 solid; for width 1 only the two edge pixels are blended.
    const int h = width / 2;
    const int w2 = width - h;
    const bool alongX = std::abs(p2.x() - p1.x()) > std::abs(p2.y() - p1.y());
    // Walk the long axis from its lower end; "major" is x when walking along x, else y.
    if (alongX ? p1.x() > p2.x() : p1.y() > p2.y())
        std::swap(p1, p2);
    const int dMajor = alongX ? p2.x() - p1.x() : p2.y() - p1.y();
    const int dMinor = alongX ? p2.y() - p1.y() : p2.x() - p1.x();
    const int startMajor = alongX ? p1.x() : p1.y();
    const int startMinor = alongX ? p1.y() : p1.x();
    const auto put = [&](int major, int minor, float f) {
        if (alongX)
            blend(dc, major, minor, colour, f);
        else
            blend(dc, minor, major, colour, f);
    };
    for (int i = 0; i <= dMajor; ++i) {
        const float m = float(i) / float(dMajor) * float(dMinor);
        const float fl = std::floor(m);
        const float f = m - fl;
        const int row = int(fl) + startMinor;
        const int major = startMajor + i;
        put(major, row - h, f);
        put(major, row + w2, 1 - f);
        for (int k = row - h + 1; k < row + w2; ++k)
            put(major, k, 0);
    }
}

QPoint polar(double cx, double cy, double d, double a)
{
    // y is subtracted because image rows grow downwards while the angle is taken with y up: a of 0
    // points right and pi/2 straight up.
    return QPoint(int(std::lround(cx + d * std::cos(a))), int(std::lround(cy - d * std::sin(a))));
}

int PixelsFromTwips(double value, bool)
{
    return Twips::toPixels(value);
}

int TwipsFromPixels(double value, bool)
{
    return int(std::lround(value * Twips::PerPixel));
}

} // namespace modGdiDrawing
