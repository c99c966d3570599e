#pragma once

#include "QueuedCommand.h"

#include <QString>
#include <QStringList>
#include <vector>

struct SiteData;

// The rules of a meter's calibration: its scaling mode, scaler, measuring unit and reference
// channel, what is sent to the unit for it and what is read back.
//
// A calibration goes to the unit as a configure-meter request; by sample the unit derives the
// scaler from the present input, by scaler the scaler itself is written afterwards. Every read
// and write stays inside the items the unit's variant has (an LM6 keeps 8 channels and no unit
// indexes), so nothing next to them is ever read over or overwritten.
namespace MeterCalibration {

enum Mode { Direct = 0, Linear = 1, Reserved = 2, Power = 3, Logarithmic = 4, Indirect = 5 };

// "Percent" … "Kilowatts", the unit's spoken names in index order.
QStringList unitNames();
// The option captions by mode; "reserved" is never offered.
QString modeName(int mode);
bool isOffered(int mode);

// Channels of the site's unit: 8 per chassis on Korvo, 8 on LM6.
int channelCount(int hardwareId, int expansionCount);
// "Channel  1" … as the channel lists show them.
QString channelEntry(int channel);

// A value box's text: digits, one "." and a leading "-"; the empty text passes.
bool valueCheck(const QString &text);
// The number at the start of a text, 0 when there is none: what leaving a box makes of a text
// that is not a number.
double numericValue(const QString &text);

// The 4 data bytes of a configure-meter record: channel, mode, unit index, reference channel
// (only for Indirect, else 0).
QByteArray commandData(int channel, int mode, int unitIndex, int reference);

struct Settings
{
    int channel = 0;
    int mode = Direct;
    int unitIndex = 0;
    int reference = 0;
    QString unitsText;
    QString sampleText;
    QString scalerText;
    bool byScaler = false;
};

// What "Save && Upload" queues: the configure-meter record, then by scaler the scaler's write
// into the channel's place of the scaler item, or by sample a read of the scaler item (which
// refreshes the panel) that brings back what the unit derived. Nothing when the value fails the check
// or the channel lies beyond what the variant keeps.
std::vector<QueuedCommand> uploadRecords(int hardwareId, const Settings &settings);
// What "Download" queues: reads of the scaler, unit-index, reference and mode items of the
// variant, the last one refreshing the panel.
std::vector<QueuedCommand> downloadRecords(int hardwareId);
// Keeps the settings in the site's images (the sample only as a number, with the site).
void store(SiteData &site, const Settings &settings);

} // namespace MeterCalibration
