#pragma once

#include "QueuedCommand.h"
#include "VoiceWords.h"

#include <QByteArray>

#include <vector>

// The records of the voice window's own queue: a page of a word's sound, or the word played by
// the unit. Their types are the voice queue's own; a site's queue never sees them.
namespace VoicePackets {

constexpr qint32 PageType = 13;
constexpr qint32 PlayType = 14;
// The unit ends a sound at the first byte 255, so sample bytes are coded below it.
constexpr char EndOfSound = char(0xFF);
// What the unit plays a page for before the next play may follow.
constexpr int PlayMsPerPage = 50;

// A sample byte as the unit stores it: one lower, except 0, which stays 0.
QByteArray coded(const QByteArray &samples);

// The page packets of a word's sound (pushSoundCommand 13). A sound that fills its word's budget
// is cut to budget - 1 bytes; a last page is filled up with 255, and a sound ending exactly at
// a page boundary gets a one-byte page of 255 after it. At most VoiceWords::MostPackets.
std::vector<QueuedCommand> pages(int word, const QByteArray &samples);
// The bytes of `samples` the pages carry: all of them, or the first budget - 1.
int sentLength(int word, qsizetype sampleCount);

// The play packet of a word (pushSoundCommand 14).
QueuedCommand play(int word);
// How long to let the unit play a word before the next request.
int playMs(int word);

} // namespace VoicePackets
