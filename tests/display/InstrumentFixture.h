#pragma once

#include "TempHome.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QTest>
#include <cmath>

// Shared helpers of the instrument tests: a program home and pixel checks on the drawings.
namespace InstrumentFixture {

inline QColor pixel(const QImage &image, QPoint p)
{
    return image.pixelColor(p);
}

inline QPoint polar(double cx, double cy, double d, double a)
{
    return QPoint(int(std::lround(cx + d * std::cos(a))), int(std::lround(cy - d * std::sin(a))));
}

// Whether any pixel within `radius` of p has exactly the colour c.
inline bool near(const QImage &image, QPoint p, const QColor &c, int radius = 1)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            if (image.rect().contains(q) && image.pixelColor(q) == c)
                return true;
        }
    return false;
}

inline int count(const QImage &image, const QColor &c)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == c;
    return n;
}

inline QString screenshotPath(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

} // namespace InstrumentFixture
