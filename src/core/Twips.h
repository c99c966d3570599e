#pragma once

// Twips, 15 to a pixel at 96 dots per inch: the unit the windows' and the instruments' layouts
// were set in, and the unit the workspace file keeps window places in.
namespace Twips {

inline constexpr int PerPixel = 15;

constexpr int fromPixels(int pixels)
{
    return pixels * PerPixel;
}

// To the nearest pixel, halves away from zero: the instruments' edges, each rounded on its own.
constexpr int toPixels(double twips)
{
    return int(twips / PerPixel + (twips >= 0 ? 0.5 : -0.5));
}

// Whole pixels, the part of a pixel dropped: the windows' margins and saved window places.
constexpr int toWholePixels(double twips)
{
    return int(twips / PerPixel);
}

} // namespace Twips
