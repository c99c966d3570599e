/*
 * Builds the encode and decode pair for each memory item whose bytes follow a layout of its own.
 * Each decoder reads an item's downloaded bytes into the EEPROM or serial-EEPROM image, and each
 * encoder builds the item's bytes back from the images for an upload. Both halves take an
 * ItemContext that supplies the hardware variant, the item's block index and length, the last
 * channel to store and the phone-number converter. Several codecs split their layout between the
 * Korvo and LM6 variants, and most pad their output to the item's length.
 */
#include "SpecialCodecs.h"

#include "AccessCodeRecords.h"
#include "EEPromImage.h"
#include "LatchChannels.h"
#include "MemoryEncodings.h"
#include "MemoryVariant.h"
#include "PhoneNumber.h"
#include "SEEPromImage.h"

#include <algorithm>

using namespace MemoryEncodings;

namespace SpecialCodecs {

namespace {

// Bit i of the operation-mode byte is the i-th member here, from bit 0 RemoteLocalExit to bit 4
// AudioCTRLEnabled; bits 5 to 7 are not used.
constexpr std::array<bool EEPromImage::*, 5> kOperationModeBits = {
    &EEPromImage::RemoteLocalExit, &EEPromImage::DialOutEnabled, &EEPromImage::CellPhoneInterfaceEnabled,
    &EEPromImage::GlobalAlarmEnabled, &EEPromImage::AudioCTRLEnabled};

// LM6 keeps the lower latch of channels 1 to 7 in one byte; bit 7 stays 0.
constexpr int kLM6LatchBits = 7;
constexpr int kDialOutEntries = SEEPromImage::DialOutEntries;
constexpr int kNumbersPerBlock = 4;

quint8 byteAt(const QByteArray &bytes, int index)
{
    return quint8(bytes.at(index));
}

// Only sets bits and never clears them, so every encoder starts from a zero-filled buffer and sets
// the bits that are on.
void setBitIn(QByteArray &bytes, int index, int bit, bool on)
{
    if (on)
        bytes[index] = char(byteAt(bytes, index) | (1 << bit));
}

bool bitIn(const QByteArray &bytes, int index, int bit)
{
    return (byteAt(bytes, index) >> bit) & 1;
}

} // namespace

// Decoding reads bits 0 to 4 of the single byte; encoding writes them into one zeroed byte,
// leaving bits 5 to 7 at 0.
ItemCodec operationMode()
{
    return {[](const ItemContext &, const QByteArray &bytes, EEPromImage &ee, SEEPromImage &) {
                for (std::size_t bit = 0; bit < kOperationModeBits.size(); ++bit)
                    ee.*kOperationModeBits[bit] = bitIn(bytes, 0, int(bit));
            },
            [](const ItemContext &, const EEPromImage &ee, const SEEPromImage &) {
                QByteArray bytes(1, '\0');
                for (std::size_t bit = 0; bit < kOperationModeBits.size(); ++bit)
                    setBitIn(bytes, 0, int(bit), ee.*kOperationModeBits[bit]);
                return bytes;
            }};
}

// Korvo: two bits per latch-capable channel, lower then raise, four channels per byte.
ItemCodec latchedRelays()
{
    return {[](const ItemContext &c, const QByteArray &bytes, EEPromImage &ee, SEEPromImage &) {
                // LM6 has one byte of lower-latch bits, bit ch for channel index ch; its raise
                // latches are left untouched.
                if (c.variant.isLM6()) {
                    for (int ch = 0; ch < kLM6LatchBits; ++ch)
                        ee.LatchedRelayEnabledLower[std::size_t(ch)] = bitIn(bytes, 0, ch);
                    return;
                }
                // Entry j of LatchChannels::Korvo uses byte j / 4, with bit (j % 4) * 2 for lower
                // and the next bit for raise. For example, j = 5 is byte 1, lower in bit 2 and
                // raise in bit 3.
                for (std::size_t j = 0; j < LatchChannels::Korvo.size(); ++j) {
                    const auto ch = std::size_t(LatchChannels::Korvo[j]);
                    const int bit = int(j % 4) * 2;
                    ee.LatchedRelayEnabledLower[ch] = bitIn(bytes, int(j / 4), bit);
                    ee.LatchedRelayEnabledRaise[ch] = bitIn(bytes, int(j / 4), bit + 1);
                }
            },
            [](const ItemContext &c, const EEPromImage &ee, const SEEPromImage &) {
                // Sized to the item's length and zeroed, so bits for channels not listed stay 0.
                QByteArray bytes(c.item.length, '\0');
                if (c.variant.isLM6()) {
                    for (int ch = 0; ch < kLM6LatchBits; ++ch)
                        setBitIn(bytes, 0, ch, ee.LatchedRelayEnabledLower[std::size_t(ch)]);
                    return bytes;
                }
                for (std::size_t j = 0; j < LatchChannels::Korvo.size(); ++j) {
                    const auto ch = std::size_t(LatchChannels::Korvo[j]);
                    const int bit = int(j % 4) * 2;
                    setBitIn(bytes, int(j / 4), bit, ee.LatchedRelayEnabledLower[ch]);
                    setBitIn(bytes, int(j / 4), bit + 1, ee.LatchedRelayEnabledRaise[ch]);
                }
                return bytes;
            }};
}

// Two bytes, the module number then the house code, each copied as it is.
ItemCodec x10()
{
    return {[](const ItemContext &, const QByteArray &bytes, EEPromImage &ee, SEEPromImage &) {
                ee.X10Module = byteAt(bytes, 0);
                ee.X10HouseCode = byteAt(bytes, 1);
            },
            [](const ItemContext &, const EEPromImage &ee, const SEEPromImage &) {
                QByteArray bytes(1, char(ee.X10Module));
                bytes.append(char(ee.X10HouseCode));
                return bytes;
            }};
}

ItemCodec webServer()
{
    return {[](const ItemContext &, const QByteArray &bytes, EEPromImage &ee, SEEPromImage &) {
                // The leading bytes fill WebServerIP in order, and the status byte is read from
                // index 4; the map gives this item five bytes.
                std::copy_n(bytes.begin(), ee.WebServerIP.size(), ee.WebServerIP.begin());
                ee.WebServerStat = byteAt(bytes, 4);
            },
            [](const ItemContext &, const EEPromImage &ee, const SEEPromImage &) {
                // Address bytes first, then the status byte appended after them.
                QByteArray bytes(reinterpret_cast<const char *>(ee.WebServerIP.data()), qsizetype(ee.WebServerIP.size()));
                bytes.append(char(ee.WebServerStat));
                return bytes;
            }};
}

// Korvo: lower then raise, 32 channel bits each. LM6: the lower bits of its 8 channels; the
// raise relays of those channels cannot be restricted.
ItemCodec relayRestrictions()
{
    // Korvo keeps channelsPerItem lower bits first and the raise bits right after them. With 32
    // channels that is bytes 0 to 3 for lower and 4 to 7 for raise; channel 10 is bit 2 of byte 1
    // for lower and bit 2 of byte 5 for raise. On LM6 every raise restriction decodes as false.
    return {[](const ItemContext &c, const QByteArray &bytes, EEPromImage &ee, SEEPromImage &) {
                const int channels = c.variant.channelsPerItem();
                const int raiseOffset = c.variant.isLM6() ? 0 : channels / 8;
                for (int ch = 0; ch < channels; ++ch) {
                    ee.RelayRestrictLower[std::size_t(ch)] = bitIn(bytes, ch / 8, ch % 8);
                    ee.RelayRestrictRaise[std::size_t(ch)] =
                        !c.variant.isLM6() && bitIn(bytes, raiseOffset + ch / 8, ch % 8);
                }
            },
            [](const ItemContext &c, const EEPromImage &ee, const SEEPromImage &) {
                // The buffer starts zeroed and only set bits are written, so on LM6 only byte 0's
                // lower bits can be non-zero.
                QByteArray bytes(c.item.length, '\0');
                const int channels = c.variant.channelsPerItem();
                for (int ch = 0; ch < channels; ++ch) {
                    setBitIn(bytes, ch / 8, ch % 8, ee.RelayRestrictLower[std::size_t(ch)]);
                    if (!c.variant.isLM6())
                        setBitIn(bytes, channels / 8 + ch / 8, ch % 8, ee.RelayRestrictRaise[std::size_t(ch)]);
                }
                return bytes;
            }};
}

ItemCodec telephoneCodes()
{
    using namespace AccessCodeRecords;
    // Never more records than the item can hold or than the image keeps; the lower of the two
    // wins.
    const auto count = [](const ItemContext &c) {
        return std::min(c.item.length / TelephoneRecordSize, TelephoneCodes);
    };
    return {[count](const ItemContext &c, const QByteArray &bytes, EEPromImage &ee, SEEPromImage &) {
                for (int i = 0; i < count(c); ++i)
                    ee.DTMFPW[std::size_t(i)] = toStored(telephoneText(bytes, i * TelephoneRecordSize));
            },
            [count](const ItemContext &c, const EEPromImage &ee, const SEEPromImage &) {
                QByteArray bytes;
                for (int i = 0; i < count(c); ++i)
                    bytes += telephoneRecordFromText(fromStored(ee.DTMFPW[std::size_t(i)]));
                // Pads the record bytes with zeros up to the item's length.
                bytes.append(c.item.length - bytes.size(), '\0');
                return bytes;
            }};
}

ItemCodec computerCodes()
{
    using namespace AccessCodeRecords;
    const auto count = [](const ItemContext &c) {
        return std::min(c.item.length / ComputerRecordSize, ComputerCodes);
    };
    // Each record starts at i * ComputerRecordSize; the decoded text is converted to the stored
    // form before it goes into SERIALPW.
    return {[count](const ItemContext &c, const QByteArray &bytes, EEPromImage &ee, SEEPromImage &) {
                for (int i = 0; i < count(c); ++i)
                    ee.SERIALPW[std::size_t(i)] = toStored(computerText(bytes, i * ComputerRecordSize));
            },
            [count](const ItemContext &c, const EEPromImage &ee, const SEEPromImage &) {
                QByteArray bytes;
                for (int i = 0; i < count(c); ++i)
                    bytes += computerRecord(fromStored(ee.SERIALPW[std::size_t(i)]));
                // Pads the record bytes with zeros up to the item's length.
                bytes.append(c.item.length - bytes.size(), '\0');
                return bytes;
            }};
}

// Block k holds numbers 4k to 4k + 3, one 32-byte field each.
ItemCodec phoneNumbers()
{
    // Block index k starts at number 4k, and count is how many 32-byte fields fit in the item, cut
    // at the end of the image's list and never below 0. A 128-byte block k = 1 covers numbers 4 to
    // 7.
    const auto numbers = [](const ItemContext &c) {
        const int first = kNumbersPerBlock * c.item.index;
        const int count = std::min(c.item.length / PhoneNumber::FieldLength, SEEPromImage::PhoneNumberCount - first);
        return std::pair{first, std::max(count, 0)};
    };
    return {[numbers](const ItemContext &c, const QByteArray &bytes, EEPromImage &, SEEPromImage &see) {
                const auto [first, count] = numbers(c);
                for (int j = 0; j < count; ++j) {
                    const auto n = std::size_t(first + j);
                    // enabled is seeded with the stored flag and then set by fromField from the
                    // count byte.
                    bool enabled = see.DialOutPHNumsEN[n] != 0;
                    see.DialOutPHNums[n] = c.phones.fromField(bytes, j * PhoneNumber::FieldLength, enabled);
                    see.DialOutPHNumsEN[n] = enabled ? 1 : 0;
                }
            },
            [numbers](const ItemContext &c, const EEPromImage &, const SEEPromImage &see) {
                const auto [first, count] = numbers(c);
                QByteArray bytes;
                for (int j = 0; j < count; ++j) {
                    const auto n = std::size_t(first + j);
                    bytes += c.phones.toField(see.DialOutPHNums[n], see.DialOutPHNumsEN[n] != 0);
                }
                // Padding with 255 matches the padding inside each field.
                bytes.append(c.item.length - bytes.size(), char(0xFF));
                return bytes;
            }};
}

// Five phone indexes per channel, channel c at bytes 5c to 5c + 4.
ItemCodec dialOutLists()
{
    return {[](const ItemContext &c, const QByteArray &bytes, EEPromImage &, SEEPromImage &see) {
                // Decoding stores no channel past lastChannel. A 160-byte item holds 32 channels,
                // but with lastChannel 7 only channels 0 to 7, from bytes 0 to 39, are stored.
                const int channels = std::min({c.lastChannel + 1, c.item.length / kDialOutEntries, ChannelCount});
                for (int ch = 0; ch < channels; ++ch)
                    for (int e = 0; e < kDialOutEntries; ++e)
                        see.ChanDialOutList[std::size_t(ch)][std::size_t(e)] = byteAt(bytes, kDialOutEntries * ch + e);
            },
            [](const ItemContext &c, const EEPromImage &, const SEEPromImage &see) {
                // Unlike decoding, encoding writes every channel that fits. Bytes beyond the last
                // whole channel keep NoPhoneNumber.
                QByteArray bytes(c.item.length, char(SEEPromImage::NoPhoneNumber));
                const int channels = std::min(c.item.length / kDialOutEntries, ChannelCount);
                for (int ch = 0; ch < channels; ++ch)
                    for (int e = 0; e < kDialOutEntries; ++e)
                        bytes[kDialOutEntries * ch + e] = char(see.ChanDialOutList[std::size_t(ch)][std::size_t(e)]);
                return bytes;
            }};
}

// A site label that comes back empty keeps the name the site had.
ItemCodec siteLabel()
{
    return {[](const ItemContext &c, const QByteArray &bytes, EEPromImage &, SEEPromImage &see) {
                // The label length comes from the variant rather than from the item's length.
                const QString text = labelText(bytes, 0, c.variant.labelLength(ItemId::SiteLabel));
                if (!text.isEmpty())
                    see.SiteLabel = text;
            },
            [](const ItemContext &c, const EEPromImage &, const SEEPromImage &see) {
                const int length = c.variant.labelLength(ItemId::SiteLabel);
                QByteArray bytes = labelField(see.SiteLabel, length);
                // Pads the label field with 255 up to the item's length.
                bytes.append(c.item.length - bytes.size(), char(0xFF));
                return bytes;
            }};
}

} // namespace SpecialCodecs
