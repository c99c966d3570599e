/*
 * Supports the meter calibration of one channel: unit and mode names, the channel count of a
 * hardware variant, input checks, and the queued commands that send or fetch a calibration.
 * uploadRecords builds a ConfigureMeter command, followed either by a direct write of the
 * channel's scaler or by a read of the whole scaler item that refreshes the panel. downloadRecords
 * reads the four meter items. Addresses and lengths come from the hardware's EEPROM map, so a
 * variant without an item gets no command for it, and store copies the settings into the site's
 * images.
 */
#include "MeterCalibration.h"

#include "MemoryEncodings.h"
#include "MemoryVariant.h"
#include "SiteData.h"
#include "UnitMemoryMap.h"

#include <QRegularExpression>
#include <algorithm>

namespace MeterCalibration {

namespace {

std::optional<MemoryItem> item(int hardwareId, ItemId id)
{
    // Only the items the map transfers are searched; the result is nullopt when the variant has no
    // item with this id.
    for (const MemoryItem &i : UnitMemoryMap::eeprom(hardwareId).transferItems()) {
        if (i.id == id)
            return i;
    }
    return std::nullopt;
}

QueuedCommand readOf(const MemoryItem &i)
{
    return QueuedCommand::memory(QueuedCommand::EEPROMRead, i.address, i.length);
}

} // namespace

QStringList unitNames()
{
    return {QStringLiteral("Percent"),   QStringLiteral("Degrees"),    QStringLiteral("Volts"),
            QStringLiteral("Amps"),      QStringLiteral("Watts"),      QStringLiteral("Millivolts"),
            QStringLiteral("Milliamps"), QStringLiteral("Milliwatts"), QStringLiteral("Kilovolts"),
            QStringLiteral("Kilowatts")};
}

QString modeName(int mode)
{
    static const QStringList names = {QStringLiteral("Direct"),      QStringLiteral("Linear"),
                                      QStringLiteral("reserved"),    QStringLiteral("Power"),
                                      QStringLiteral("Logarithmic"), QStringLiteral("Indirect")};
    // value returns an empty string for a mode outside the list.
    return names.value(mode);
}

bool isOffered(int mode)
{
    // Reserved has a name but is never offered.
    return mode >= Direct && mode <= Indirect && mode != Reserved;
}

int channelCount(int hardwareId, int expansionCount)
{
    if (MemoryVariant::forHardwareId(hardwareId).isLM6())
        return 8;
    // Without LM6 there are eight channels per board: expansionCount 2 gives 24, and any count
    // above 3 gives 32.
    return 8 * (std::clamp(expansionCount, 0, 3) + 1);
}

QString channelEntry(int channel)
{
    // channel is 0-based, so channel 0 shows as "Channel", two spaces, then "1".
    return QStringLiteral("Channel ") + QLatin1Char(' ') + QString::number(channel + 1);
}

bool valueCheck(const QString &text)
{
    bool point = false;
    // Accepts digits, at most one point and a minus only in first place. An empty text or a lone
    // "-" passes, while "+3" and "1e5" fail.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9')
            continue;
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c == u'-' && i == 0)
            continue;
        return false;
    }
    return true;
}

double numericValue(const QString &text)
{
    // No exponent is read, so "2e3" gives 2; a text with no prefix gives 0.
    static const QRegularExpression leading(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const auto match = leading.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

QByteArray commandData(int channel, int mode, int unitIndex, int reference)
{
    QByteArray data;
    data.append(char(channel)).append(char(mode)).append(char(unitIndex));
    // Four bytes: channel, mode, unit index and the reference channel. The reference is sent only
    // for Indirect mode and is 0 otherwise.
    data.append(char(mode == Indirect ? reference : 0));
    return data;
}

std::vector<QueuedCommand> uploadRecords(int hardwareId, const Settings &s)
{
    const QString value = s.byScaler ? s.scalerText : s.sampleText;
    const auto scaler = item(hardwareId, ItemId::MeterScalar);
    // The scaler item holds 4 bytes per channel the variant keeps; a channel past it has none.
    if (!valueCheck(value) || !scaler || s.channel < 0 || 4 * (s.channel + 1) > scaler->length)
        return {};
    std::vector<QueuedCommand> records;
    records.push_back(QueuedCommand::of(QueuedCommand::ConfigureMeter,
                                        commandData(s.channel, s.mode, s.unitIndex, s.reference), s.sampleText));
    if (s.byScaler)
        records.push_back(QueuedCommand::memory(QueuedCommand::EEPROMWrite, scaler->address + 4 * s.channel, 4,
                                                MemoryEncodings::floatBytes(float(numericValue(s.scalerText)))));
    else
        records.push_back(readOf(*scaler).withPurpose(QueuedCommand::Purpose::RefreshPanel));
    return records;
}

std::vector<QueuedCommand> downloadRecords(int hardwareId)
{
    std::vector<QueuedCommand> records;
    for (ItemId id : {ItemId::MeterScalar, ItemId::MeterUnitIndex, ItemId::MeterMultChannel, ItemId::MeterMode}) {
        if (const auto i = item(hardwareId, id))
            records.push_back(readOf(*i));
    }
    if (!records.empty())
        records.back().purpose = QueuedCommand::Purpose::RefreshPanel;
    return records;
}

void store(SiteData &site, const Settings &s)
{
    // Channels are bounded by the MeterSample array; any other channel is ignored.
    if (s.channel < 0 || s.channel >= int(site.seeprom.MeterSample.size()))
        return;
    const size_t c = size_t(s.channel);
    site.seeprom.MeterUnitLabels[c] = s.unitsText;
    site.seeprom.MeterSample[c] = float(numericValue(s.sampleText));
    site.eeprom.MeterUnitIndex[c] = quint8(s.unitIndex);
    site.eeprom.MeterMultChannel[c] = quint8(s.reference);
    // The scaler is not copied into the site here.
    site.eeprom.MeterMode[c] = quint8(s.mode);
}

} // namespace MeterCalibration
