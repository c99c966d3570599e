#pragma once

// The two kinds of unit the program talks to, told apart by the hardware identity a unit carries
// in its firmware version answer. Code asks these predicates instead of comparing bare numbers,
// and keeps the distinction it means: "a Korvo" (everything else is handled the LM6 way) is not
// the same test as "an LM6" (an unknown identity is neither).
namespace UnitKind {

inline constexpr int KorvoHardwareId = 0; // the Korvo-8 family
inline constexpr int LM6HardwareId = 8;

constexpr bool isKorvo(int hardwareId)
{
    return hardwareId == KorvoHardwareId;
}

constexpr bool isLM6(int hardwareId)
{
    return hardwareId == LM6HardwareId;
}

} // namespace UnitKind
