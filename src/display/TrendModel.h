#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

class HistoryStore;
class Site;

// What a trend draws of one channel of one site: its meter reading as a line, or its status
// input or one of its relays as steps.
enum class TrendKind { Value, Status, Raise, Lower };

// The alarm limits of a meter as its site holds them now (a trace of a site that is not loaded
// has none).
struct TrendLimits
{
    double criticalLow = 0;
    double criticalHigh = 0;
    double warningLow = 0;
    double warningHigh = 0;
};

struct TrendChannel
{
    QString siteLabel;
    int channel = 0;
    TrendKind kind = TrendKind::Value;
    // The channel's name within its site, such as "Channel 3 Tank level (ft)".
    QString name;
    std::optional<TrendLimits> limits;

    bool operator==(const TrendChannel &other) const
    {
        return siteLabel == other.siteLabel && channel == other.channel && kind == other.kind;
    }
};

// A trace of a channel named as the site names it, with the meter's alarm limits; without the
// site (one the history holds but the workspace has no more) it is named by its number only.
TrendChannel describeTrendChannel(const Site *site, const QString &siteLabel, int channel, TrendKind kind);

// One point of a value line: a reading (minimum and maximum equal to it), or over a long span a
// bucket's mean with its minimum and maximum.
struct TrendPoint
{
    qint64 ms = 0;
    double value = 0;
    double minimum = 0;
    double maximum = 0;
};

// The moment an alarm began on the channel, with the reading then.
struct TrendAlarmMark
{
    qint64 ms = 0;
    double value = 0;
    int alarm = 0;
};

struct TrendStep
{
    qint64 ms = 0;
    bool on = false;
};

struct TrendData
{
    bool bucketed = false;
    std::vector<TrendPoint> points;
    std::vector<TrendStep> steps;
    std::vector<TrendAlarmMark> alarms;
    // More changes than a trend shows happened in the span; the steps stop early.
    bool changesCut = false;
};

// The spans a trend offers; a custom span is the user's own from and to.
namespace TrendSpan {
enum Choice { Last15Minutes, LastHour, LastDay, LastWeek, Custom };
inline constexpr int ChoiceCount = Custom + 1;
QString caption(Choice choice);
// The span's length; 0 for a custom one.
qint64 lengthMs(Choice choice);
} // namespace TrendSpan

// The traces of a trend window and what the history holds of them over a span: at most
// MaxPoints points a line, so that a month of readings plots at once.
class TrendModel
{
public:
    static constexpr int MaxPoints = 2000;
    static constexpr int MaxChanges = 5000;
    static constexpr int NoAlarm = 255;

    explicit TrendModel(const HistoryStore &store) : m_store(store) {}

    const std::vector<TrendChannel> &channels() const { return m_channels; }
    // False when the trend shows the trace already.
    bool addChannel(const TrendChannel &channel);
    void removeChannel(int index);

    // Reads every trace over [from, to).
    void load(const QDateTime &from, const QDateTime &to);
    const QDateTime &from() const { return m_from; }
    const QDateTime &to() const { return m_to; }
    const TrendData &data(int index) const { return m_data.at(size_t(index)); }

    // What is shown, one CSV row per point, step and alarm mark, under the header
    // site,channel,trace,time,value,min,max,alarm: trace is "value", "status", "raise", "lower" or
    // "alarm"; min and max only for a bucket (its value is the mean), alarm (the kind) only for
    // an alarm mark, whose value is the reading when it began.
    QString csv() const;

    static QString kindName(TrendKind kind);

private:
    TrendData loadOne(const TrendChannel &channel) const;

    const HistoryStore &m_store;
    std::vector<TrendChannel> m_channels;
    std::vector<TrendData> m_data;
    QDateTime m_from;
    QDateTime m_to;
};
