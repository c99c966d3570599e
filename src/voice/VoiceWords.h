#pragma once

#include <QString>
#include <QStringList>

// The unit's voice words: 163 slots, each with a fixed run of 528-byte pages in the unit's voice
// memory and a name a new table starts with.
namespace VoiceWords {

constexpr int Count = 163;
constexpr int PageSize = 528;
constexpr int MemoryPages = 4096;
// The largest run of pages a word owns (the site label), plus the page that ends its sound.
constexpr int MostPages = 76;
constexpr int MostPackets = MostPages + 1;

struct Placement
{
    int startPage = MemoryPages;
    int pages = 0;
    // A word's sound holds at most budget() - 1 bytes: a full run of pages leaves no room for
    // the 255 that marks where the sound ends.
    int budget() const { return pages * PageSize; }
};

// Where a word lives in voice memory; a number outside 0..162 owns nothing.
Placement placement(int word);

// The 163 names of a new table, in word order.
const QStringList &defaultLabels();

} // namespace VoiceWords
