#pragma once

// A colour as the drawing rules name it: red, green and blue from 0 to 255.
struct Rgb
{
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

namespace InstrumentColours {
inline constexpr Rgb Outer{208, 224, 255};
inline constexpr Rgb Caption{64, 64, 96};
inline constexpr Rgb Green{48, 208, 48};
inline constexpr Rgb Yellow{208, 208, 48};
inline constexpr Rgb Red{208, 48, 48};
inline constexpr Rgb Grey{160, 160, 160};
inline constexpr Rgb FaceFill{240, 240, 248};
inline constexpr Rgb FaceBorder{140, 140, 230};
inline constexpr Rgb NeedleFill{100, 100, 100};
inline constexpr Rgb NeedleEdge{30, 30, 30};
inline constexpr Rgb HubInner{176, 176, 176};
inline constexpr Rgb HubOuter{80, 80, 80};
inline constexpr Rgb InvalidScale{255, 0, 0};
} // namespace InstrumentColours
