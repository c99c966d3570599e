#pragma once

#include "Rgb.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QString>

class QPainter;

// Drawing primitives shared by the instruments. They draw into the instrument's own image;
// the needle edges and the hub are set pixel by pixel so they look the same on every platform.
namespace modGdiDrawing {

inline QColor toColor(const Rgb &c)
{
    return QColor(c.r, c.g, c.b);
}

// The rounded background of every instrument, coloured by its display state.
void DrawStatePanel(QPainter &dc, int left, int top, int right, int bottom, int state, const Rgb &outer,
                    bool online);
// Text centred on x with its top at y, in a font of the given pixel height and weight (400, 700).
void DrawCenteredText(QPainter &dc, const QString &text, int x, int y, int height, int weight,
                      const QString &faceName, const Rgb &colour);
// Every pixel of the region: inner colour at (cx, cy) running to outer at `radius` and beyond.
void FillRadialGradient(QImage &dc, const QPainterPath &region, double cx, double cy, double radius,
                        const Rgb &inner, const Rgb &outer);
// Xiaolin Wu's line, blended into the pixels already there.
void DrawAntialiasedLine(QImage &dc, QPoint p1, QPoint p2, const Rgb &colour, int width);
// The point at angle a (radians, anticlockwise, y up) and distance d from the centre.
QPoint polar(double cx, double cy, double d, double a);

int PixelsFromTwips(double value, bool vertical = false);
int TwipsFromPixels(double value, bool vertical = false);

} // namespace modGdiDrawing
