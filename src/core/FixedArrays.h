#pragma once

#include <QString>
#include <array>
#include <cstddef>

// The per-site images and settings always hold 32 channels (8 on the unit and 8 on each of
// three expansion chassis), whatever the unit really has.
inline constexpr int ChannelCount = 32;

template <typename T>
using PerChannel = std::array<T, ChannelCount>;

// An array whose every element is `value`.
template <std::size_t N, typename T>
constexpr std::array<T, N> filledArray(const T &value)
{
    std::array<T, N> a{};
    a.fill(value);
    return a;
}

// prefix + "1", prefix + "2", ... : the numbered labels of a new site.
template <std::size_t N>
std::array<QString, N> numberedTexts(const QString &prefix)
{
    std::array<QString, N> a;
    for (std::size_t i = 0; i < N; ++i)
        a[i] = prefix + QString::number(i + 1);
    return a;
}
