/*
 * Holds a trend window's traces and loads their history from a HistoryStore. describeTrendChannel
 * names a trace from its site's labels. load re-reads every trace for a span, and addChannel reads
 * a new trace at once if a span is set. loadOne turns stored changes into on/off steps or alarm
 * marks, and readings into points, bucketed when there are too many. csv writes out what is
 * loaded. m_channels and m_data are parallel vectors kept the same length.
 */
#include "TrendModel.h"

#include "HistoryCsv.h"
#include "EEPromImage.h"
#include "HistoryStore.h"
#include "SEEPromImage.h"
#include "Site.h"

#include <algorithm>

namespace TrendSpan {

QString caption(Choice choice)
{
    switch (choice) {
    case Last15Minutes: return QStringLiteral("Last 15 minutes");
    case LastHour: return QStringLiteral("Last hour");
    case LastDay: return QStringLiteral("Last day");
    case LastWeek: return QStringLiteral("Last week");
    // Custom, and any value outside the enum, reaches the fallback after the switch.
    case Custom: break;
    }
    return QStringLiteral("Custom");
}

qint64 lengthMs(Choice choice)
{
    constexpr qint64 minute = 60 * 1000;
    switch (choice) {
    case Last15Minutes: return 15 * minute;
    case LastHour: return 60 * minute;
    case LastDay: return 24 * 60 * minute;
    case LastWeek: return 7 * 24 * 60 * minute;
    case Custom: break;
    }
    return 0;
}

} // namespace TrendSpan

TrendChannel describeTrendChannel(const Site *site, const QString &siteLabel, int channel, TrendKind kind)
{
    // Names show the channel 1-based: channel 2 is "Channel 3".
    TrendChannel trace{siteLabel, channel, kind, {}, std::nullopt};
    const QString number = QStringLiteral("Channel %1").arg(channel + 1);
    QString name;
    // Without a site or with a channel out of range, name stays empty and the fallback below names
    // the trace by number and kind.
    if (site && channel >= 0 && channel < ChannelCount) {
        const auto c = size_t(channel);
        const SEEPromImage &see = site->seeprom();
        const EEPromImage &ee = site->eeprom();
        switch (kind) {
        case TrendKind::Value:
            name = see.MeterLabels[c].trimmed();
            if (!see.MeterUnitLabels[c].trimmed().isEmpty())
                name += QStringLiteral(" (%1)").arg(see.MeterUnitLabels[c].trimmed());
            // The fields are critical low, critical high, warning low and warning high; only a
            // value trace gets limits.
            trace.limits = TrendLimits{ee.LowAlarmC[c], ee.HighAlarmC[c], ee.LowAlarmNC[c], ee.HighAlarmNC[c]};
            break;
        case TrendKind::Status: name = see.StatusLabels[c].trimmed(); break;
        case TrendKind::Raise: name = see.RaiseRelayLabels[c].trimmed() + QStringLiteral(" relay"); break;
        case TrendKind::Lower: name = see.LowerRelayLabels[c].trimmed() + QStringLiteral(" relay"); break;
        }
    }
    // A relay with a blank label comes out as " relay", so it gets the fallback too. For example,
    // a blank raise label on channel 2 gives "Channel 3 raise".
    if (name.trimmed().isEmpty() || name == QStringLiteral(" relay"))
        name = number + QLatin1Char(' ') + TrendModel::kindName(kind);
    else
        name = number + QStringLiteral(" ") + name;
    trace.name = name;
    return trace;
}

QString TrendModel::kindName(TrendKind kind)
{
    switch (kind) {
    case TrendKind::Value: return QStringLiteral("value");
    case TrendKind::Status: return QStringLiteral("status");
    case TrendKind::Raise: return QStringLiteral("raise");
    case TrendKind::Lower: return QStringLiteral("lower");
    }
    return {};
}

bool TrendModel::addChannel(const TrendChannel &channel)
{
    // Traces are compared on site, channel and kind only, so one with another name or other limits
    // still counts as a duplicate.
    if (std::find(m_channels.begin(), m_channels.end(), channel) != m_channels.end())
        return false;
    m_channels.push_back(channel);
    // Before the first load m_from is invalid, so the new trace gets empty data until then;
    // pushing it keeps m_data in step with m_channels.
    m_data.push_back(m_from.isValid() ? loadOne(channel) : TrendData{});
    return true;
}

void TrendModel::removeChannel(int index)
{
    if (index < 0 || index >= int(m_channels.size()))
        return;
    m_channels.erase(m_channels.begin() + index);
    m_data.erase(m_data.begin() + index);
}

void TrendModel::load(const QDateTime &from, const QDateTime &to)
{
    m_from = from;
    m_to = to;
    for (size_t i = 0; i < m_channels.size(); ++i)
        m_data[i] = loadOne(m_channels[i]);
}

TrendData TrendModel::loadOne(const TrendChannel &channel) const
{
    TrendData data;
    const std::vector<HistoryStore::Change> changes =
        m_store.changes(channel.siteLabel, channel.channel, m_from, m_to, MaxChanges + 1);
    data.changesCut = int(changes.size()) > MaxChanges;
    const size_t changeCount = std::min(changes.size(), size_t(MaxChanges));

    if (channel.kind != TrendKind::Value) {
        const auto state = [kind = channel.kind](const HistoryStore::Reading &r) {
            return kind == TrendKind::Status ? r.status : kind == TrendKind::Raise ? r.raise : r.lower;
        };
        for (size_t i = 0; i < changeCount; ++i) {
            const bool on = state(changes[i].reading);
            // A step is added only when this trace's state differs from the last step. Changes
            // that move other parts of the reading add nothing, and the first change always adds a
            // step.
            if (data.steps.empty() || data.steps.back().on != on)
                data.steps.push_back({changes[i].time.toMSecsSinceEpoch(), on});
        }
        return data;
    }

    // Starting at NoAlarm marks an alarm in force at the first change. A mark comes only on
    // entering a different alarm: the sequence 255, 2, 2, 3, 255, 3 marks 2, 3 and 3.
    int lastAlarm = NoAlarm;
    for (size_t i = 0; i < changeCount; ++i) {
        const HistoryStore::Reading &r = changes[i].reading;
        if (r.alarm != NoAlarm && r.alarm != lastAlarm)
            data.alarms.push_back({changes[i].time.toMSecsSinceEpoch(), r.value, r.alarm});
        lastAlarm = r.alarm;
    }

    // A span with few enough readings shows every one; a longer one shows buckets.
    const std::vector<HistoryStore::Row> rows =
        m_store.readings(channel.siteLabel, channel.channel, m_from, m_to, MaxPoints + 1);
    if (int(rows.size()) <= MaxPoints) {
        data.points.reserve(rows.size());
        for (const HistoryStore::Row &row : rows) {
            const double v = row.reading.value;
            data.points.push_back({row.time.toMSecsSinceEpoch(), v, v, v});
        }
        return data;
    }
    data.bucketed = true;
    const qint64 span = m_from.msecsTo(m_to);
    // The ceiling division keeps the bucket count within MaxPoints, and the lower bound of 1
    // covers an empty span. Example with a 60000 ms minute: a week is 604800000 ms, which gives
    // 302400 ms. That is over half a minute, so it rounds up to 360000, and the start is aligned
    // down to a minute boundary.
    qint64 bucketMs = std::max<qint64>(1, (span + MaxPoints - 1) / MaxPoints);
    QDateTime bucketsFrom = m_from;
    // Buckets of whole minutes read the store's minute summaries, not every reading.
    constexpr qint64 minute = HistoryStore::MinuteMs;
    if (bucketMs > minute / 2) {
        bucketMs = (bucketMs + minute - 1) / minute * minute;
        bucketsFrom = m_from.addMSecs(-(m_from.toMSecsSinceEpoch() % minute));
    }
    for (const HistoryStore::Bucket &b : m_store.buckets(channel.siteLabel, channel.channel, bucketsFrom, m_to, bucketMs))
        data.points.push_back({b.start.toMSecsSinceEpoch(), b.mean, b.minimum, b.maximum});
    return data;
}

QString TrendModel::csv() const
{
    using HistoryCsv::number;
    // Times are shown in the span's own time spec, so the rows match the chosen from and to.
    const auto time = [this](qint64 ms) { return HistoryCsv::time(QDateTime::fromMSecsSinceEpoch(ms, m_from.timeSpec())); };
    QString out = HistoryCsv::line({QStringLiteral("site"), QStringLiteral("channel"), QStringLiteral("trace"),
                                    QStringLiteral("time"), QStringLiteral("value"), QStringLiteral("min"),
                                    QStringLiteral("max"), QStringLiteral("alarm")});
    for (size_t i = 0; i < m_channels.size(); ++i) {
        const TrendChannel &c = m_channels[i];
        const TrendData &d = m_data[i];
        // The CSV writes channels 0-based, unlike the trace names.
        const QString channel = QString::number(c.channel);
        const QString trace = kindName(c.kind);
        // Each trace writes its points, then its steps, then its alarm marks. Raw readings leave
        // min and max blank, because there the value is the reading itself.
        for (const TrendPoint &p : d.points) {
            out += HistoryCsv::line({c.siteLabel, channel, trace, time(p.ms), number(p.value),
                                     d.bucketed ? number(p.minimum) : QString(),
                                     d.bucketed ? number(p.maximum) : QString(), QString()});
        }
        for (const TrendStep &s : d.steps)
            out += HistoryCsv::line({c.siteLabel, channel, trace, time(s.ms), s.on ? QStringLiteral("1") : QStringLiteral("0"),
                                     QString(), QString(), QString()});
        for (const TrendAlarmMark &a : d.alarms)
            out += HistoryCsv::line({c.siteLabel, channel, QStringLiteral("alarm"), time(a.ms), number(a.value),
                                     QString(), QString(), QString::number(a.alarm)});
    }
    return out;
}
