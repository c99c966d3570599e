/*
 * Lists, value by value, what uploading one image pair would change in a unit that holds another.
 * between encodes, from both pairs and with the same ItemEncoder, every uploadable item the board
 * revision does not skip, and passes over items whose bytes match. For an item that differs,
 * slicing gives the width of each value, the channel of its first slice and how its bytes read.
 * Each differing slice becomes one Difference, and valueText turns the unit's bytes and the file's
 * bytes into readable text.
 */
#include "ItemDiff.h"

#include "ConfigTransfer.h"
#include "ItemEncoder.h"
#include "LatchChannels.h"
#include "MemoryEncodings.h"
#include "MemoryVariant.h"

namespace {

using enum ItemId;

enum class Shape { Label, Float, Bytes, Phone };

// How an item's bytes split into values: their width, the channel of the first and how they read.
struct Slicing
{
    Shape shape = Shape::Bytes;
    int width = 0;
    int firstChannel = 0; // 1-based; 0: the item has no channels
    bool latched = false; // label j belongs to the j-th latch-capable channel
};

Slicing slicing(const MemoryItem &item, const MemoryVariant &variant)
{
    // Each label-area item covers eight channels, so the item with index 1 starts at channel 9.
    if (isLabelArea(item.id))
        return {Shape::Label, variant.labelLength(item.id), 8 * item.index + 1};
    switch (item.id) {
    case LatchedRelayRaiseONLabels:
    case LatchedRelayRaiseOFFLabels:
    case LatchedRelayLowerONLabels:
    case LatchedRelayLowerOFFLabels:
        // Latched labels start at 1 here only to mark them as having channels; between then maps
        // each one through the latch-channel table.
        return {Shape::Label, variant.labelLength(item.id), 1, true};
    case SiteLabel:
        return {Shape::Label, item.length, 0};
    case DialOutPHNums:
        // Each phone item holds four 32-byte numbers, so index 1 covers numbers 5 to 8.
        return {Shape::Phone, 32, 4 * item.index + 1};
    case MeterScalar:
    case LowAlarmNC:
    case HighAlarmNC:
    case LowAlarmC:
    case HighAlarmC:
    case MeterMinScale:
    case MeterMaxScale:
        return {Shape::Float, 4, 1};
    case SilThrLevel:
    case TemperatureScalar:
        // These items hold a single value each and are reported with channel 0.
        return {Shape::Float, 4, 0};
    case ChannelAlarm:
    case MeterUnitIndex:
    case MeterMultChannel:
    case MeterMode:
    case LowRelayNC:
    case HighRelayNC:
    case StatusRelayNC:
    case LowClosureTimeNC:
    case HighClosureTimeNC:
    case StatusClosureTimeNC:
    case StatusColors:
        return {Shape::Bytes, 1, 1};
    case ChanDialOutList:
        // Five bytes per channel: the slice at bytes 10 to 14 belongs to channel 3.
        return {Shape::Bytes, 5, 1};
    default:
        // Any other item is one value spanning its whole length, with no channel.
        return {Shape::Bytes, item.length, 0};
    }
}

QString valueText(Shape shape, const QByteArray &bytes)
{
    switch (shape) {
    case Shape::Label:
        return MemoryEncodings::labelText(bytes, 0, int(bytes.size()));
    case Shape::Phone:
        // 0xFF bytes are dropped before the remaining bytes are read as Latin-1.
        return QString::fromLatin1(QByteArray(bytes).replace(char(0xFF), QByteArray()));
    case Shape::Float:
        // Seven significant digits, which is the precision a 32-bit float carries.
        return QString::number(double(MemoryEncodings::floatValue(bytes, 0)), 'g', 7);
    case Shape::Bytes:
        break;
    }
    QStringList numbers;
    for (char b : bytes)
        numbers << QString::number(quint8(b));
    // Plain bytes are read as unsigned numbers joined by commas, such as "0,255,3".
    return numbers.join(QLatin1Char(','));
}

} // namespace

std::vector<ItemDiff::Difference> ItemDiff::between(Program &program, const TransferScope &scope, int boardRevision,
                                                    const EEPromImage &unitEE, const SEEPromImage &unitSEE,
                                                    const EEPromImage &fileEE, const SEEPromImage &fileSEE)
{
    std::vector<Difference> out;
    const ItemEncoder encoder(program, scope);
    for (const UnitMemoryMap &map : {scope.eepromMap(), scope.seepromMap()}) {
        for (const MemoryItem &item : map.transferItems()) {
            if (!item.upload || ConfigTransfer::skippedByHardware(scope, boardRevision, item.id))
                continue;
            const QByteArray unit = encoder.encode(item, unitEE, unitSEE);
            const QByteArray file = encoder.encode(item, fileEE, fileSEE);
            if (unit == file)
                continue;
            const Slicing s = slicing(item, scope.variant());
            // A width of 0 from slicing stands for the whole item.
            const int width = s.width > 0 ? s.width : item.length;
            // Only whole slices are compared; any bytes past the last full width are not reported.
            for (int j = 0; (j + 1) * width <= item.length; ++j) {
                const QByteArray u = unit.mid(j * width, width);
                const QByteArray f = file.mid(j * width, width);
                if (u == f)
                    continue;
                int channel = s.firstChannel == 0 ? 0 : s.firstChannel + j;
                if (s.latched)
                    channel = j < int(LatchChannels::Korvo.size()) ? LatchChannels::Korvo[std::size_t(j)] + 1 : 0;
                out.push_back({itemName(item.id), channel, valueText(s.shape, u), valueText(s.shape, f)});
            }
        }
    }
    return out;
}
