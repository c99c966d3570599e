#pragma once

#include <QImage>

// The pictures the instruments place over their drawings, drawn once for the whole program:
// the nine lamp colours (48 x 48, transparent round the lamp), the small alarm-enable
// indicators and the picture of two tied relays.
namespace LampPictures {
inline constexpr int LampSize = 48;
// index 1 red, 2 orange, 3 yellow, 4 green, 5 cyan, 6 blue, 7 violet, 8 silver, 9 black.
const QImage &lamp(int index);
// The lamp's own colour, for callers that check a picture.
QRgb lampColour(int index);
const QImage &indicator(bool on);
const QImage &tied();
} // namespace LampPictures
