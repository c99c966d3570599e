/*
 * Draws the program's toolbar pictures, status lamps and icon in code. Each picture is a drawing
 * function on a 24 x 24 grid. draw() makes a transparent square pixmap of the size asked for and
 * scales the grid to fit it, so the same functions serve 24-pixel buttons, 16-pixel lamps and an
 * icon of any size. toolbar() and status() fill an ImageList's hash with one pixmap per key, and
 * programIcon() reuses the dial drawing.
 */
#include "ImageList.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

// At 24 the toolbar pictures are drawn at scale 1, which matches the 24 x 24 icon size the main
// toolbar sets.
constexpr int ToolbarSize = 24;
// Lamps are drawn at 16/24 of the grid. Example: the lamp circle at (3, 3, 18, 18) lands on (2, 2,
// 12, 12) in pixels.
constexpr int LampSize = 16;

using Drawing = std::function<void(QPainter &)>;

QPixmap draw(int size, const Drawing &drawing)
{
    QPixmap pixmap(size, size);
    // A new QPixmap's content is undefined, so it is cleared first, and the area outside each
    // shape stays see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Every drawing below is made on a 24 x 24 grid.
    p.scale(size / 24.0, size / 24.0);
    drawing(p);
    return pixmap;
}

// The outline and text colour that all the drawings share.
const QColor ink(40, 40, 40);

// A sheet with its top-right corner folded, used by "new" and "scripts".
void page(QPainter &p)
{
    QPainterPath path;
    // The outline cuts the corner from (15,2) to (20,7), and the polyline below draws the fold's
    // inner edges.
    path.moveTo(5, 2);
    path.lineTo(15, 2);
    path.lineTo(20, 7);
    path.lineTo(20, 22);
    path.lineTo(5, 22);
    path.closeSubpath();
    p.setPen(QPen(ink, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(path);
    p.drawPolyline(QPolygonF({QPointF(15, 2), QPointF(15, 7), QPointF(20, 7)}));
}

// A disk: a body square in the caller's colour, a white shutter on the top edge and a grey label
// at the bottom.
void floppy(QPainter &p, const QColor &body)
{
    p.setPen(QPen(ink, 1.2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 3, 10, 6));
    p.setBrush(QColor(220, 220, 220));
    p.drawRect(QRectF(6, 13, 12, 8));
}

// A coloured disc with a white bar. plus adds the upright bar, so the disc shows + for adding a
// site and - for removing one.
void badge(QPainter &p, const QColor &colour, bool plus)
{
    p.setPen(QPen(ink, 1.2));
    p.setBrush(colour);
    p.drawEllipse(QRectF(3, 3, 18, 18));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
    if (plus)
        p.drawLine(QPointF(12, 7.5), QPointF(12, 16.5));
}

// Two rounded links that overlap from x 11 to 13. broken moves each link 2.5 outward, to
// -0.5..10.5 and 13.5..24.5, which opens a gap, and the grid edges clip their outer ends.
void link(QPainter &p, const QColor &colour, bool broken)
{
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const qreal gap = broken ? 2.5 : 0;
    p.drawRoundedRect(QRectF(2 - gap, 8, 11, 8), 4, 4);
    p.drawRoundedRect(QRectF(11 + gap, 8, 11, 8), 4, 4);
}

// A bold label centred in the whole grid. pixelSize is in grid units, so it scales with the
// picture.
void text(QPainter &p, const QString &label, const QColor &colour, int pixelSize)
{
    QFont font;
    font.setBold(true);
    font.setPixelSize(pixelSize);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, label);
}

// A meter face with a needle on a hub at (12,14). Arc angles are in sixteenths of a degree,
// counter-clockwise from three o'clock, so green spans 30 to 150 degrees and red 150 to 180.
void dial(QPainter &p)
{
    p.setPen(QPen(ink, 1.2));
    p.setBrush(QColor(250, 250, 235));
    p.drawEllipse(QRectF(2, 2, 20, 20));
    p.setPen(QPen(QColor(0, 150, 0), 2));
    p.drawArc(QRectF(5, 5, 14, 14), 30 * 16, 120 * 16);
    p.setPen(QPen(QColor(200, 0, 0), 2));
    p.drawArc(QRectF(5, 5, 14, 14), 150 * 16, 30 * 16);
    p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 14), QPointF(16.5, 7));
    p.setBrush(ink);
    p.drawEllipse(QPointF(12, 14), 1.6, 1.6);
}

void lamp(QPainter &p, const QColor &colour)
{
    // The gradient is centred at (9,9), up and left of the circle's centre (12,12), so the lighter
    // highlight sits toward the top left. The radius of 11 reaches past the edge of the circle.
    QRadialGradient glow(QPointF(9, 9), 11);
    glow.setColorAt(0, colour.lighter(170));
    glow.setColorAt(1, colour);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(glow);
    p.drawEllipse(QRectF(3, 3, 18, 18));
}

// Built once on first use and kept for the life of the program. Keys are looked up by name
// elsewhere, for example "connect" and "disconnect" for the connect button, and an unknown key
// makes image() return a null pixmap.
const std::vector<std::pair<const char *, Drawing>> &toolbarDrawings()
{
    static const std::vector<std::pair<const char *, Drawing>> drawings = {
        {"new", [](QPainter &p) { page(p); }},
        {"load",
         [](QPainter &p) {
             p.setPen(QPen(ink, 1.2));
             p.setBrush(QColor(240, 200, 80));
             // A folder: the back with its tab, then a lighter front flap slanted open over it.
             p.drawPolygon(QPolygonF({QPointF(2, 6), QPointF(9, 6), QPointF(11, 8), QPointF(22, 8), QPointF(22, 20),
                                      QPointF(2, 20)}));
             p.setBrush(QColor(250, 220, 120));
             p.drawPolygon(QPolygonF({QPointF(2, 20), QPointF(5, 11), QPointF(22, 11), QPointF(22, 20)}));
         }},
        {"save", [](QPainter &p) { floppy(p, QColor(60, 100, 190)); }},
        {"saveas",
         [](QPainter &p) {
             floppy(p, QColor(60, 100, 190));
             // An orange stroke across the lower-right corner sets it apart from "save".
             p.setPen(QPen(QColor(230, 120, 0), 3, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(14, 21), QPointF(22, 13));
         }},
        {"addsite", [](QPainter &p) { badge(p, QColor(40, 160, 60), true); }},
        {"removesite", [](QPainter &p) { badge(p, QColor(200, 50, 40), false); }},
        {"connect", [](QPainter &p) { link(p, QColor(30, 140, 40), false); }},
        {"disconnect", [](QPainter &p) { link(p, QColor(190, 40, 30), true); }},
        {"alarms",
         [](QPainter &p) {
             p.setPen(QPen(ink, 1.2));
             p.setBrush(QColor(250, 200, 0));
             // A warning triangle with "!" centred on the grid.
             p.drawPolygon(QPolygonF({QPointF(12, 2), QPointF(22, 21), QPointF(2, 21)}));
             text(p, QStringLiteral("!"), ink, 13);
         }},
        {"vctrl",
         [](QPainter &p) {
             p.setPen(QPen(ink, 1.2));
             p.setBrush(QColor(90, 90, 90));
             // A speaker box and cone, followed by two sound-wave arcs that each span -50 to 50
             // degrees on the right.
             p.drawPolygon(QPolygonF({QPointF(3, 9), QPointF(7, 9), QPointF(12, 4), QPointF(12, 20), QPointF(7, 15),
                                      QPointF(3, 15)}));
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(QColor(40, 110, 200), 1.8));
             p.drawArc(QRectF(9, 7, 8, 10), -50 * 16, 100 * 16);
             p.drawArc(QRectF(8, 3, 14, 18), -50 * 16, 100 * 16);
         }},
        {"eventsch",
         [](QPainter &p) {
             p.setPen(QPen(ink, 1.2));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(3, 4, 18, 17));
             p.setBrush(QColor(200, 50, 40));
             p.drawRect(QRectF(3, 4, 18, 5));
             // A calendar with a red header over a grid of 3 rows by 4 columns of day marks, with
             // rows 3.3 units apart.
             for (int r = 0; r < 3; ++r)
                 for (int c = 0; c < 4; ++c)
                     p.fillRect(QRectF(5 + c * 4, 11 + r * 3.3, 2.5, 2), ink);
         }},
        {"phonelst",
         [](QPainter &p) {
             p.setPen(QPen(ink, 1.2));
             p.setBrush(QColor(60, 60, 60));
             p.drawRoundedRect(QRectF(6, 2, 12, 20), 2, 2);
             p.setBrush(QColor(170, 220, 250));
             p.drawRect(QRectF(8, 4, 8, 6));
             for (int r = 0; r < 3; ++r)
                 for (int c = 0; c < 3; ++c)
                     p.fillRect(QRectF(8 + c * 3, 12 + r * 3, 2, 2), Qt::white);
         }},
        {"emaillst",
         [](QPainter &p) {
             p.setPen(QPen(ink, 1.2));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(2, 5, 20, 14));
             p.drawPolyline(QPolygonF({QPointF(2, 5), QPointF(12, 13), QPointF(22, 5)}));
         }},
        {"settings",
         [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(110, 110, 120));
             // Drawing moves to the centre. Each of the 8 teeth is the same rectangle above the
             // origin, turned 45 degrees more each time. The turns add up to 360, so the hub
             // circles are drawn unrotated.
             p.translate(12, 12);
             for (int i = 0; i < 8; ++i) {
                 p.drawRect(QRectF(-1.8, -10, 3.6, 5));
                 p.rotate(45);
             }
             p.drawEllipse(QPointF(0, 0), 7, 7);
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(0, 0), 2.8, 2.8);
         }},
        {"options",
         [](QPainter &p) {
             p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap));
             for (int i = 0; i < 3; ++i)
                 p.drawLine(QPointF(3, 6 + i * 6), QPointF(21, 6 + i * 6));
             p.setBrush(QColor(40, 110, 200));
             p.drawEllipse(QPointF(8, 6), 2.5, 2.5);
             p.drawEllipse(QPointF(16, 12), 2.5, 2.5);
             p.drawEllipse(QPointF(11, 18), 2.5, 2.5);
         }},
        {"users",
         [](QPainter &p) {
             // Two figures, each a head and chord shoulders. The darker one is drawn second, so it
             // overlaps the figure behind.
             p.setPen(QPen(ink, 1));
             p.setBrush(QColor(120, 150, 200));
             p.drawEllipse(QPointF(15, 7), 3.5, 3.5);
             p.drawChord(QRectF(9, 11, 12, 14), 0, 180 * 16);
             p.setBrush(QColor(70, 110, 180));
             p.drawEllipse(QPointF(9, 9), 3.5, 3.5);
             p.drawChord(QRectF(3, 13, 12, 14), 0, 180 * 16);
         }},
        {"vm", [](QPainter &p) { dial(p); }},
        {"x10",
         [](QPainter &p) {
             p.setPen(QPen(ink, 1.2));
             p.setBrush(QColor(230, 230, 240));
             p.drawRoundedRect(QRectF(1, 4, 22, 16), 3, 3);
             text(p, QStringLiteral("X10"), QColor(30, 60, 150), 9);
         }},
        {"scripts",
         [](QPainter &p) {
             page(p);
             p.setPen(QPen(QColor(40, 110, 200), 1.4));
             for (int i = 0; i < 4; ++i)
                 p.drawLine(QPointF(8 + (i % 2) * 2, 10 + i * 3), QPointF(17, 10 + i * 3));
         }},
        {"multi",
         [](QPainter &p) {
             // Four windows in a 2 by 2 grid, each with a blue title strip.
             p.setPen(QPen(ink, 1.2));
             for (int r = 0; r < 2; ++r)
                 for (int c = 0; c < 2; ++c) {
                     p.setBrush(Qt::white);
                     p.drawRect(QRectF(2 + c * 11, 3 + r * 10, 9, 8));
                     p.fillRect(QRectF(2 + c * 11, 3 + r * 10, 9, 2), QColor(40, 110, 200));
                 }
         }},
        {"exit",
         [](QPainter &p) {
             // A door with a red arrow pointing out to the right.
             p.setPen(QPen(ink, 1.2));
             p.setBrush(QColor(150, 100, 60));
             p.drawRect(QRectF(4, 2, 11, 20));
             p.setPen(QPen(QColor(200, 40, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(11, 12), QPointF(21, 12));
             p.drawPolyline(QPolygonF({QPointF(18, 9), QPointF(21, 12), QPointF(18, 15)}));
         }},
    };
    return drawings;
}

} // namespace

ImageList ImageList::toolbar()
{
    ImageList list;
    // Each key becomes a 24-pixel pixmap, and a repeated key would keep only its last picture.
    for (const auto &[key, drawing] : toolbarDrawings())
        list.m_images.insert(QString::fromLatin1(key), draw(ToolbarSize, drawing));
    return list;
}

ImageList ImageList::status()
{
    ImageList list;
    // "lt" is a grey lamp, standing for no light.
    const std::pair<const char *, QColor> lamps[] = {{"green", QColor(0, 200, 0)},
                                                     {"yellow", QColor(240, 220, 0)},
                                                     {"red", QColor(220, 0, 0)},
                                                     {"black", QColor(20, 20, 20)},
                                                     {"lt", QColor(200, 200, 200)}};
    for (const auto &[key, colour] : lamps) {
        const QColor c = colour;
        list.m_images.insert(QString::fromLatin1(key), draw(LampSize, [c](QPainter &p) { lamp(p, c); }));
    }
    return list;
}

QPixmap ImageList::programIcon(int size)
{
    // The same dial as the "vm" toolbar picture, at any size.
    return draw(size, dial);
}
