#pragma once

#include <optional>

// Colour indices of the status lamps: 1 red, 2 orange, 3 yellow, 4 green, 5 cyan, 6 blue,
// 7 violet, 8 silver, 9 black. Index 0 means "the default" of the place it is used.
namespace LampColour {
inline constexpr int DefaultOn = 4;
inline constexpr int DefaultOff = 6;
inline constexpr int Count = 9;
// The index a setting selects, or nothing for an index outside 0 to 9.
inline std::optional<int> resolve(int index, int defaultIndex)
{
    if (index < 0 || index > Count)
        return std::nullopt;
    return index == 0 ? defaultIndex : index;
}
} // namespace LampColour
