/*
 * Builds the voice queue's records for a word. A sound is coded so no byte reaches the end marker,
 * cut to the word's budget, and split into fixed-size page records starting at the word's start
 * page; a play record names that start page. VoiceWords::placement supplies each word's start
 * page, page count and budget.
 */
#include "VoicePackets.h"

namespace VoicePackets {

QByteArray coded(const QByteArray &samples)
{
    QByteArray out = samples;
    for (char &b : out) {
        // This maps 0xFF to 0xFE, 1 to 0 and 0 to 0, so no coded byte is 255.
        if (b != 0)
            b = char(quint8(b) - 1);
    }
    return out;
}

int sentLength(int word, qsizetype sampleCount)
{
    const int budget = VoiceWords::placement(word).budget();
    // A budget of 1000 with 1500 samples sends 999 bytes, and a budget of 0 sends nothing.
    return budget == 0 ? 0 : int(std::min<qsizetype>(sampleCount, budget - 1));
}

std::vector<QueuedCommand> pages(int word, const QByteArray &samples)
{
    const VoiceWords::Placement at = VoiceWords::placement(word);
    std::vector<QueuedCommand> packets;
    if (at.pages == 0)
        return packets;
    const int length = sentLength(word, samples.size());
    const QByteArray sound = coded(samples.left(length));
    for (int offset = 0, k = 0; offset < length; offset += VoiceWords::PageSize, ++k) {
        QByteArray page = sound.mid(offset, VoiceWords::PageSize);
        // A short last page is filled up with the end marker, so the sound ends where the samples
        // do.
        page.append(VoiceWords::PageSize - page.size(), EndOfSound);
        packets.push_back(QueuedCommand::memory(PageType, at.startPage + k, VoiceWords::PageSize, page));
    }
    // This also covers a length of 0. When the sound exactly fills its pages, for example 2 ×
    // PageSize bytes, a one-byte 255 page goes at startPage + 2 so the sound still ends.
    if (length % VoiceWords::PageSize == 0)
        packets.push_back(QueuedCommand::memory(PageType, at.startPage + length / VoiceWords::PageSize, 1,
                                                QByteArray(1, EndOfSound)));
    return packets;
}

QueuedCommand play(int word)
{
    return QueuedCommand::memory(PlayType, VoiceWords::placement(word).startPage, 0);
}

int playMs(int word)
{
    // The play time grows with the pages the word owns, not with the length of its sound.
    return VoiceWords::placement(word).pages * PlayMsPerPage;
}

} // namespace VoicePackets
