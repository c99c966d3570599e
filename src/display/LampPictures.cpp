/*
 * Paints the lamp, indicator and tied-relay pictures with QPainter into transparent images. Each
 * picture is kept in a function-local static, so it is drawn on first use and shared after that.
 * The colour and lamp lookups turn a 1-based colour index into a slot of one nine-entry table,
 * clamping indices outside 1 to 9 to the nearest end.
 */
#include "LampPictures.h"

#include <QPainter>
#include <QRadialGradient>
#include <array>

namespace LampPictures {

namespace {
// Slot i holds the colour of index i + 1, in the order the header lists.
constexpr std::array<QRgb, 9> Colours = {
    qRgb(220, 30, 30),   qRgb(245, 140, 20), qRgb(240, 220, 30), qRgb(40, 200, 40), qRgb(40, 210, 220),
    qRgb(40, 80, 230),   qRgb(150, 60, 210), qRgb(192, 192, 200), qRgb(20, 20, 20),
};

QImage drawLamp(QRgb colour)
{
    QImage img(LampSize, LampSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = QColor::fromRgb(colour);
    // The focal point sits above and left of the centre, so the lightened colour at stop 0 falls
    // toward the upper left.
    QRadialGradient g(QPointF(18, 17), 26, QPointF(17, 15));
    g.setColorAt(0, base.lighter(170));
    g.setColorAt(0.45, base);
    g.setColorAt(1, base.darker(170));
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(g);
    // The 42-pixel circle is inset 3 pixels, which leaves room inside the 48-pixel image for the
    // 2-pixel pen.
    p.drawEllipse(QRectF(3, 3, 42, 42));
    // A small glint so the lamp reads as glass.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 140));
    p.drawEllipse(QRectF(13, 10, 10, 7));
    return img;
}

QImage drawIndicator(bool on)
{
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(on ? QColor(40, 200, 40) : QColor(150, 150, 150));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    return img;
}

QImage drawTied()
{
    QImage img(48, 48, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Two chain links joining the raise and lower buttons.
    p.setPen(QPen(QColor(90, 90, 110), 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(14, 4, 14, 22), 7, 7);
    p.drawRoundedRect(QRectF(20, 22, 14, 22), 7, 7);
    return img;
}
} // namespace

QRgb lampColour(int index)
{
    // An index of 0 or -5 gives the red slot 0, and 12 gives the black slot 8.
    return Colours.at(size_t(std::clamp(index, 1, 9) - 1));
}

const QImage &lamp(int index)
{
    // The lambda runs once, on the first call, and draws all nine lamps; later calls return
    // references into the same array.
    static const std::array<QImage, 9> lamps = [] {
        std::array<QImage, 9> out;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = drawLamp(Colours[i]);
        return out;
    }();
    return lamps.at(size_t(std::clamp(index, 1, 9) - 1));
}

const QImage &indicator(bool on)
{
    // Both pictures are drawn on the first call, whichever one is asked for.
    static const QImage onImage = drawIndicator(true);
    static const QImage offImage = drawIndicator(false);
    return on ? onImage : offImage;
}

const QImage &tied()
{
    static const QImage image = drawTied();
    return image;
}

} // namespace LampPictures
