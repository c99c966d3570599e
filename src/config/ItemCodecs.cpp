/*
 * Builds a table that maps each memory item to two functions: one stores the item's raw bytes into
 * the EEPROM or serial-EEPROM image, and the other builds the item's bytes from the images. Small
 * factories cover the shared shapes: single bytes, timers, floats, per-channel bytes, floats and
 * bit flags, label blocks and latched-relay labels. Each factory captures a member pointer, so one
 * factory serves many fields, and irregular items come from SpecialCodecs. Every function gets an
 * ItemContext holding the item, the variant and the last channel index, and sizes its work from
 * the item's length.
 */
#include "ItemCodec.h"

#include "EEPromImage.h"
#include "LatchChannels.h"
#include "MemoryEncodings.h"
#include "MemoryVariant.h"
#include "SEEPromImage.h"
#include "SpecialCodecs.h"
#include "StatusColorByte.h"

#include <algorithm>
#include <map>
#include <type_traits>

using namespace MemoryEncodings;

namespace {

// The image a field lives in, chosen by the field's owner type.
template <class Image>
Image &imageOf(EEPromImage &ee, SEEPromImage &see)
{
    // Resolved at compile time: EEPromImage picks ee and any other type picks see, so one channel
    // factory serves fields of either image.
    if constexpr (std::is_same_v<Image, EEPromImage>)
        return ee;
    else
        return see;
}

// Const twin of the above, used by the encoding side of each codec.
template <class Image>
const Image &imageOf(const EEPromImage &ee, const SEEPromImage &see)
{
    if constexpr (std::is_same_v<Image, EEPromImage>)
        return ee;
    else
        return see;
}

// Bounds a channel count to 0..ChannelCount so no loop indexes past a PerChannel array; a negative
// count becomes 0.
int channelsIn(int count)
{
    return std::clamp(count, 0, ChannelCount);
}

// Reads only the item's first byte, so the item must carry at least one; the encoded form is
// always exactly one byte.
ItemCodec byteField(quint8 EEPromImage::*field)
{
    return {[field](const ItemContext &, const QByteArray &bytes, EEPromImage &ee, SEEPromImage &) {
                ee.*field = quint8(bytes.at(0));
            },
            [field](const ItemContext &, const EEPromImage &ee, const SEEPromImage &) {
                return QByteArray(1, char(ee.*field));
            }};
}

// Two bytes, low first, through timerValue and timerBytes; the bytes 0x34, 0x12 decode to 0x1234.
ItemCodec timer(quint16 EEPromImage::*field)
{
    return {[field](const ItemContext &, const QByteArray &bytes, EEPromImage &ee, SEEPromImage &) {
                ee.*field = timerValue(bytes, 0);
            },
            [field](const ItemContext &, const EEPromImage &ee, const SEEPromImage &) { return timerBytes(ee.*field); }};
}

// Four bytes in the unit's float order, read from offset 0 of the item.
ItemCodec floatField(float EEPromImage::*field)
{
    return {[field](const ItemContext &, const QByteArray &bytes, EEPromImage &ee, SEEPromImage &) {
                ee.*field = floatValue(bytes, 0);
            },
            [field](const ItemContext &, const EEPromImage &ee, const SEEPromImage &) { return floatBytes(ee.*field); }};
}

// Per-channel bits and the exit-code digits: the bytes as they stand (one byte on LM6).
ItemCodec byteArray(std::array<quint8, 4> EEPromImage::*field)
{
    // Copies at most four bytes; with a one-byte item only element 0 changes, and the other three
    // keep the values the image already had.
    return {[field](const ItemContext &c, const QByteArray &bytes, EEPromImage &ee, SEEPromImage &) {
                auto &target = ee.*field;
                std::copy_n(bytes.begin(), std::min<std::size_t>(std::size_t(c.item.length), target.size()),
                            target.begin());
            },
            [field](const ItemContext &c, const EEPromImage &ee, const SEEPromImage &) {
                const auto &source = ee.*field;
                // Starts from zeros, so an item longer than four bytes ends in zeros, while a
                // shorter item takes only the leading elements.
                QByteArray bytes(c.item.length, '\0');
                std::copy_n(source.begin(), std::min<std::size_t>(std::size_t(c.item.length), source.size()),
                            bytes.begin());
                return bytes;
            }};
}

// How the decoding side of channelBytes takes arriving bytes: all of them, only channels up to the
// scope's last channel, or each byte passed through StatusColorByte::repaired. The encoding side
// ignores the rule.
enum class ByteRule { AllArrived, UpToLastChannel, RepairColours };

template <class Image>
ItemCodec channelBytes(PerChannel<quint8> Image::*field, ByteRule rule = ByteRule::AllArrived)
{
    return {[field, rule](const ItemContext &c, const QByteArray &bytes, EEPromImage &ee, SEEPromImage &see) {
                auto &target = imageOf<Image>(ee, see).*field;
                // One byte per channel, as many as the item's length gives after clamping.
                int count = channelsIn(c.item.length);
                if (rule == ByteRule::UpToLastChannel)
                    count = std::min(count, c.lastChannel + 1);
                for (int ch = 0; ch < count; ++ch) {
                    const quint8 b = quint8(bytes.at(ch));
                    target[std::size_t(ch)] = rule == ByteRule::RepairColours ? StatusColorByte::repaired(b) : b;
                }
            },
            [field](const ItemContext &c, const EEPromImage &ee, const SEEPromImage &see) {
                const auto &source = imageOf<Image>(ee, see).*field;
                // Bytes past the clamped channel count stay 0xFF.
                QByteArray bytes(c.item.length, char(0xFF));
                for (int ch = 0; ch < channelsIn(c.item.length); ++ch)
                    bytes[ch] = char(source[std::size_t(ch)]);
                return bytes;
            }};
}

template <class Image>
ItemCodec channelFloats(PerChannel<float> Image::*field)
{
    return {[field](const ItemContext &c, const QByteArray &bytes, EEPromImage &ee, SEEPromImage &see) {
                auto &target = imageOf<Image>(ee, see).*field;
                // Four bytes per channel: a 32-byte item gives 8 channels at offsets 0, 4, ... 28,
                // and a trailing partial float is not read.
                for (int ch = 0; ch < channelsIn(c.item.length / 4); ++ch)
                    target[std::size_t(ch)] = floatValue(bytes, 4 * ch);
            },
            [field](const ItemContext &c, const EEPromImage &ee, const SEEPromImage &see) {
                const auto &source = imageOf<Image>(ee, see).*field;
                // Grows four bytes per channel, so its size is four times the clamped channel
                // count.
                QByteArray bytes;
                for (int ch = 0; ch < channelsIn(c.item.length / 4); ++ch)
                    bytes += floatBytes(source[std::size_t(ch)]);
                return bytes;
            }};
}

// One flag per channel kept as per-channel bits.
ItemCodec channelFlags(PerChannel<bool> EEPromImage::*field)
{
    return {[field](const ItemContext &c, const QByteArray &bytes, EEPromImage &ee, SEEPromImage &) {
                // Eight channels per byte: channel 10 is bit 2 of byte 1.
                for (int ch = 0; ch < channelsIn(8 * c.item.length); ++ch)
                    (ee.*field)[std::size_t(ch)] = (quint8(bytes.at(ch / 8)) >> (ch % 8)) & 1;
            },
            [field](const ItemContext &c, const EEPromImage &ee, const SEEPromImage &) {
                // Starts at zero and sets only the bits of flagged channels.
                QByteArray bytes(c.item.length, '\0');
                for (int ch = 0; ch < channelsIn(8 * c.item.length); ++ch)
                    if ((ee.*field)[std::size_t(ch)])
                        bytes[ch / 8] = char(quint8(bytes.at(ch / 8)) | (1 << (ch % 8)));
                return bytes;
            }};
}

// A block of consecutive label fields; block k starts at channel 8k. A label that comes back
// empty keeps the text the image had.
ItemCodec labelBlock(PerChannel<QString> SEEPromImage::*field)
{
    return {[field](const ItemContext &c, const QByteArray &bytes, EEPromImage &, SEEPromImage &see) {
                // The field length depends on variant and item; 0 means the variant has no such
                // labels, and the image is left untouched.
                const int length = c.variant.labelLength(c.item.id);
                if (length == 0)
                    return;
                // Block index k covers channels from 8k: index 2 with 16-byte labels in a 128-byte
                // item fills channels 16 to 23.
                const int first = 8 * c.item.index;
                // The channel bound stops a final block from writing past the last channel.
                for (int j = 0; j < c.item.length / length && first + j < ChannelCount; ++j) {
                    const QString text = labelText(bytes, j * length, length);
                    if (!text.isEmpty())
                        (see.*field)[std::size_t(first + j)] = text;
                }
            },
            [field](const ItemContext &c, const EEPromImage &, const SEEPromImage &see) {
                const int length = c.variant.labelLength(c.item.id);
                QByteArray bytes;
                const int first = 8 * c.item.index;
                // length > 0 is tested first, so the division never runs with zero; with no labels
                // the item comes out all 0xFF.
                for (int j = 0; length > 0 && j < c.item.length / length && first + j < ChannelCount; ++j)
                    bytes += labelField((see.*field)[std::size_t(first + j)], length);
                // Pads with 0xFF whatever tail the whole label fields leave unfilled.
                bytes.append(c.item.length - bytes.size(), char(0xFF));
                return bytes;
            }};
}

// Label j belongs to the j-th latch-capable channel.
ItemCodec latchedLabels(PerChannel<QString> SEEPromImage::*field)
{
    // Counts the labels that fit, but never more than the number of latch-capable channels; each
    // loop tests length first, so this never divides by zero.
    const auto count = [](const ItemContext &c, int length) {
        return std::min<int>(c.item.length / length, int(LatchChannels::Korvo.size()));
    };
    return {[field, count](const ItemContext &c, const QByteArray &bytes, EEPromImage &, SEEPromImage &see) {
                const int length = c.variant.labelLength(c.item.id);
                for (int j = 0; length > 0 && j < count(c, length); ++j) {
                    const QString text = labelText(bytes, j * length, length);
                    if (!text.isEmpty())
                        (see.*field)[std::size_t(LatchChannels::Korvo[std::size_t(j)])] = text;
                }
            },
            [field, count](const ItemContext &c, const EEPromImage &, const SEEPromImage &see) {
                const int length = c.variant.labelLength(c.item.id);
                QByteArray bytes;
                for (int j = 0; length > 0 && j < count(c, length); ++j)
                    bytes += labelField((see.*field)[std::size_t(LatchChannels::Korvo[std::size_t(j)])], length);
                bytes.append(c.item.length - bytes.size(), char(0xFF));
                return bytes;
            }};
}

// Which image a field lives in follows its member pointer: &E:: fields go to the EEPROM image and
// &S:: fields to the serial-EEPROM image through imageOf. The event items have no entry here.
std::map<ItemId, ItemCodec> buildTable()
{
    using enum ItemId;
    using E = EEPromImage;
    using S = SEEPromImage;
    return {
        {StatusPolarity, byteArray(&E::StatusPolarity)},
        {StatusAlarmType, byteArray(&E::StatusAlarmType)},
        {OperationMode, SpecialCodecs::operationMode()},
        {RingNumRemoteMode, byteField(&E::RingNumRemoteMode)},
        {RingNumLocalMode, byteField(&E::RingNumLocalMode)},
        {BadPWsNum, byteField(&E::BadPWsNum)},
        {RemoteModeExitCode, byteArray(&E::RemoteModeExitCode)},
        {ExpansionCount, byteField(&E::ExpansionCount)},
        {PTTData, byteField(&E::PTTData)},
        {SilMapData, byteField(&E::SilMapData)},
        {SilThrLevel, floatField(&E::SilThrLevel)},
        {ChannelAlarm, channelBytes(&E::ChannelAlarm)},
        {DTMFInactivityTMR, timer(&E::DTMFInactivityTMR)},
        {PowerUPTMR, timer(&E::PowerUPTMR)},
        {ReferenceDelayTMR, timer(&E::ReferenceDelayTMR)},
        {AlarmFixedVerifTMR, timer(&E::AlarmFixedVerifTMR)},
        {AlarmFixedDelayTMR, timer(&E::AlarmFixedDelayTMR)},
        {AlarmValidationTMR, timer(&E::AlarmValidationTMR)},
        {DTMFOnLinePWRepeatTMR, timer(&E::DTMFOnLinePWRepeatTMR)},
        {StartDialingTMR, timer(&E::StartDialingTMR)},
        {DialOutTMR, timer(&E::DialOutTMR)},
        {RedialTMR, timer(&E::RedialTMR)},
        {AudioEnabledTMR, timer(&E::AudioEnabledTMR)},
        {DTMFCutTMR, timer(&E::DTMFCutTMR)},
        {SetupTimeOut, timer(&E::SetupTimeOut)},
        {TiedRelayEnabled, byteArray(&E::TiedRelayEnabled)},
        {LatchedRelayEnabled, SpecialCodecs::latchedRelays()},
        {TemperatureMapData, byteField(&E::TemperatureMapData)},
        {TemperatureScalar, floatField(&E::TemperatureScalar)},
        {X10, SpecialCodecs::x10()},
        {StatClockSync, byteField(&E::StatClockSync)},
        {FirmWareVersionMajor, byteField(&E::FirmWareVersionMajor)},
        {FirmWareVersionMinor, byteField(&E::FirmWareVersionMinor)},
        {WebServer, SpecialCodecs::webServer()},
        {DTMFInvertedRelays, byteField(&E::DTMFInvertedRelays)},
        {RelayRestrict, SpecialCodecs::relayRestrictions()},
        {CurrentDetectDelay, byteField(&E::CurrentDetectDelay)},
        {MeterScalar, channelFloats(&E::MeterScalar)},
        {MeterUnitIndex, channelBytes(&E::MeterUnitIndex, ByteRule::UpToLastChannel)},
        {MeterMultChannel, channelBytes(&E::MeterMultChannel)},
        {MeterMode, channelBytes(&E::MeterMode)},
        {LowAlarmNC, channelFloats(&E::LowAlarmNC)},
        {HighAlarmNC, channelFloats(&E::HighAlarmNC)},
        {LowAlarmC, channelFloats(&E::LowAlarmC)},
        {HighAlarmC, channelFloats(&E::HighAlarmC)},
        {StatusAlarmLvl, channelFlags(&E::StatusAlarmLvl)},
        {DTMFPW, SpecialCodecs::telephoneCodes()},
        {SERIALPW, SpecialCodecs::computerCodes()},
        {LowRelayNC, channelBytes(&S::LowRelayNC)},
        {HighRelayNC, channelBytes(&S::HighRelayNC)},
        {StatusRelayNC, channelBytes(&S::StatusRelayNC)},
        {LowClosureTimeNC, channelBytes(&S::LowClosureTimeNC)},
        {HighClosureTimeNC, channelBytes(&S::HighClosureTimeNC)},
        {StatusClosureTimeNC, channelBytes(&S::StatusClosureTimeNC)},
        {DialOutPHNums, SpecialCodecs::phoneNumbers()},
        {ChanDialOutList, SpecialCodecs::dialOutLists()},
        {MeterMinScale, channelFloats(&S::MeterMinScale)},
        {MeterMaxScale, channelFloats(&S::MeterMaxScale)},
        {MeterLabels, labelBlock(&S::MeterLabels)},
        {StatusLabels, labelBlock(&S::StatusLabels)},
        {StatusONLabels, labelBlock(&S::StatusONLabels)},
        {StatusOFFLabels, labelBlock(&S::StatusOFFLabels)},
        {MeterUnitLabels, labelBlock(&S::MeterUnitLabels)},
        {RaiseRelayLabels, labelBlock(&S::RaiseRelayLabels)},
        {LowerRelayLabels, labelBlock(&S::LowerRelayLabels)},
        {RelayControlLabels, labelBlock(&S::RelayControlLabels)},
        {SiteLabel, SpecialCodecs::siteLabel()},
        {StatusColors, channelBytes(&S::StatusColors, ByteRule::RepairColours)},
        {LatchedRelayRaiseONLabels, latchedLabels(&S::LatchedRelayRaiseONLabels)},
        {LatchedRelayRaiseOFFLabels, latchedLabels(&S::LatchedRelayRaiseOFFLabels)},
        {LatchedRelayLowerONLabels, latchedLabels(&S::LatchedRelayLowerONLabels)},
        {LatchedRelayLowerOFFLabels, latchedLabels(&S::LatchedRelayLowerOFFLabels)},
    };
}

} // namespace

namespace ItemCodecs {

const ItemCodec *find(ItemId id)
{
    // A function-local static: C++ builds it once on the first call, even when threads race, and
    // keeps it for the program's life, so returned pointers stay valid.
    static const std::map<ItemId, ItemCodec> table = buildTable();
    const auto it = table.find(id);
    // Null for items without a codec; the encoder turns that into empty bytes.
    return it == table.end() ? nullptr : &it->second;
}

} // namespace ItemCodecs
