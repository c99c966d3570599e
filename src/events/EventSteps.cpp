/*
 * Turns the two-byte steps of an event's action, a command byte and a parameter byte, into text
 * and back. The low four bits of the command select the step; for relays, bits 4 to 6 hold the
 * channel index and bit 7 chooses raise or lower. Times are stored in quarter seconds. Typed text
 * is split into steps, parseStep reads each by its keyword prefixes, and validateSequence packs
 * them into the action array; controlsFor and stepFromControls do the same for the step editor's
 * controls.
 */
#include "EventSteps.h"

#include <QRegularExpression>
#include <cmath>

namespace EventSteps {

namespace {

QString secondsText(quint8 quarters)
{
    // For example, 6 quarters show as "1.5" and 4 as "1".
    return QString::number(quarters / 4.0);
}

QString relayText(const char *verb, quint8 command, quint8 parameter)
{
    return QString::fromLatin1(verb) + ((command & 0x80) ? QStringLiteral(" Raise") : QStringLiteral(" Lower"))
           + QStringLiteral(" Relay on Ch ") + QString::number(((command >> 4) & 7) + 1) + QStringLiteral(" for ")
           + secondsText(parameter) + QStringLiteral(" sec(s)");
}

// A typed number; nullopt when the word is not one.
std::optional<double> number(const QString &word)
{
    bool ok = false;
    const double value = word.toDouble(&ok);
    // Infinite and NaN values are refused as well. why is left unset, so the caller reports the
    // step as unknown.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Seconds as quarter seconds, refused when the parameter byte cannot hold them.
std::optional<quint8> quarters(const QString &word, QString *why)
{
    const auto s = number(word);
    if (!s)
        return std::nullopt;
    // Seconds are rounded to the nearest quarter, and 0 to 63.75 seconds fit the byte: 1.3 seconds
    // gives 5 quarters.
    const double q = std::round(*s * 4);
    if (q < 0 || q > 255) {
        if (why)
            *why = QStringLiteral("A time must be from 0 to %1 seconds.").arg(MaxSeconds);
        return std::nullopt;
    }
    return quint8(q);
}

// A channel number 1 to `last`, as its index.
std::optional<quint8> channelIndex(const QString &word, int last, QString *why)
{
    const auto n = number(word);
    if (!n)
        return std::nullopt;
    // Fractions are refused, so "2.5" is not a channel.
    if (*n != std::floor(*n) || *n < 1 || *n > last) {
        if (why)
            *why = QStringLiteral("The channel must be from 1 to %1.").arg(last);
        return std::nullopt;
    }
    return quint8(*n - 1);
}

std::optional<Step> relayStep(quint8 command, const QStringList &w, QString *why)
{
    // The words follow the text Bytes2Action writes, "close raise relay on ch 3 for 2.5 sec(s)",
    // so w[5] is the channel and w[7] the seconds. Fewer than eight words is an unknown step.
    if (w.size() < 8)
        return std::nullopt;
    const auto channel = channelIndex(w[5], RelayChannels, why);
    if (!channel)
        return std::nullopt;
    const auto time = quarters(w[7], why);
    if (!time)
        return std::nullopt;
    quint8 c = quint8(command | (*channel << 4));
    // parseStep has already lower-cased the words. A second word starting with r sets the raise
    // bit, and anything else means lower.
    if (w[1].startsWith(QLatin1Char('r')))
        c |= 0x80;
    return Step{c, *time};
}

} // namespace

QStringList actionTypeNames()
{
    return {QStringLiteral("Select Action..."), QStringLiteral("Close Relay"),     QStringLiteral("Pause"),
            QStringLiteral("Log Meters"),       QStringLiteral("Alarm Reporting"), QStringLiteral("Reset Voice/Web"),
            QStringLiteral("Open Relay")};
}

QString Bytes2Action(quint8 command, quint8 parameter)
{
    // Only the low four bits choose the text. An unknown command gives an empty text, which
    // sequenceText skips.
    switch (command & 0x0F) {
    case CloseRelay:
        return relayText("Close", command, parameter);
    case OpenRelay:
        return relayText("Open", command, parameter);
    case Pause:
        return QStringLiteral("Pause for ") + secondsText(parameter) + QStringLiteral(" sec(s)");
    case LogMeters:
        return QStringLiteral("Log Meters");
    case Mute:
    case Unmute:
        return ((command & 0x0F) == Mute ? QStringLiteral("Mute") : QStringLiteral("Unmute"))
               + QStringLiteral(" alarm reporting on Ch ") + QString::number(parameter + 1);
    case ResetVoiceWeb:
        return QStringLiteral("Reset Voice/Web");
    default:
        return QString();
    }
}

StepControls controlsFor(quint8 command, quint8 parameter)
{
    StepControls c;
    switch (command & 0x0F) {
    case CloseRelay:
    case OpenRelay:
        c.type = (command & 0x0F) == CloseRelay ? ActionType::CloseRelay : ActionType::OpenRelay;
        // A relay value of 1 means raise for a relay step and unmute for alarm reporting.
        c.relay = (command & 0x80) ? 1 : 0;
        c.channelIndex = (command >> 4) & 7;
        c.seconds = parameter / 4.0;
        break;
    case Pause:
        c.type = ActionType::Pause;
        c.seconds = parameter / 4.0;
        break;
    case LogMeters:
        c.type = ActionType::LogMeters;
        break;
    case Mute:
    case Unmute:
        c.type = ActionType::AlarmReporting;
        c.relay = (command & 0x0F) == Unmute ? 1 : 0;
        c.channelIndex = parameter;
        break;
    case ResetVoiceWeb:
        c.type = ActionType::ResetVoiceWeb;
        break;
    default:
        break;
    }
    return c;
}

std::optional<Step> stepFromControls(const StepControls &c)
{
    // Each type's time is rounded the same way as typed text; types without a time ignore it.
    const double q = std::round(c.seconds * 4);
    const bool timeFits = q >= 0 && q <= 255;
    switch (c.type) {
    case ActionType::CloseRelay:
    case ActionType::OpenRelay: {
        if (c.channelIndex < 0 || c.channelIndex >= RelayChannels || !timeFits)
            return std::nullopt;
        quint8 command = c.type == ActionType::CloseRelay ? CloseRelay : OpenRelay;
        command |= quint8(c.channelIndex << 4);
        if (c.relay == 1)
            command |= 0x80;
        return Step{command, quint8(q)};
    }
    case ActionType::Pause:
        if (!timeFits)
            return std::nullopt;
        return Step{Pause, quint8(q)};
    case ActionType::LogMeters:
        return Step{LogMeters, 0};
    case ActionType::AlarmReporting:
        if (c.channelIndex < 0 || c.channelIndex >= AlarmChannels)
            return std::nullopt;
        return Step{c.relay == 1 ? Unmute : Mute, quint8(c.channelIndex)};
    case ActionType::ResetVoiceWeb:
        return Step{ResetVoiceWeb, 0};
    case ActionType::None:
        break;
    }
    return std::nullopt;
}

bool endsSequence(quint8 command)
{
    return command == 0 || command == 255;
}

QString sequenceText(const std::array<quint8, UnitEvent::ActionBytes> &action)
{
    QStringList texts;
    // Reading stops at the first command that ends the sequence, while a command with no text is
    // passed over without stopping.
    for (int i = 0; i < StepCount; ++i) {
        const quint8 c = action[size_t(2 * i)];
        if (endsSequence(c))
            break;
        const QString text = Bytes2Action(c, action[size_t(2 * i + 1)]);
        if (!text.isEmpty())
            texts << text;
    }
    return texts.join(QStringLiteral(", "));
}

std::optional<Step> parseStep(const QString &text, QString *why)
{
    // Runs of spaces count as one: a doubled space typed by hand does not make a step unknown.
    const QStringList w = text.toLower().simplified().split(QLatin1Char(' '));
    const QString w0 = w.value(0);
    const QString w1 = w.value(1);
    // A first word of close or open needs raise or lower as the second word; otherwise the step is
    // unknown rather than read as some other kind.
    if (w0.startsWith(QLatin1String("cl")) || w0.startsWith(QLatin1String("op"))) {
        if (!w1.startsWith(QLatin1String("ra")) && !w1.startsWith(QLatin1String("lo")))
            return std::nullopt;
        return relayStep(w0.startsWith(QLatin1String("cl")) ? CloseRelay : OpenRelay, w, why);
    }
    if (w0.startsWith(QLatin1String("pa"))) {
        if (w.size() < 3)
            return std::nullopt;
        const auto time = quarters(w[2], why);
        if (!time)
            return std::nullopt;
        return Step{Pause, *time};
    }
    if (w0.startsWith(QLatin1String("lo")))
        return Step{LogMeters, 0};
    // Alarm reporting is known by its second word, as in "mute alarm reporting on ch 3", where
    // w[5] is the channel. A first word ending in nmute makes it unmute.
    if (w1.startsWith(QLatin1String("al"))) {
        if (w.size() < 6)
            return std::nullopt;
        const auto channel = channelIndex(w[5], AlarmChannels, why);
        if (!channel)
            return std::nullopt;
        return Step{w0.endsWith(QLatin1String("nmute")) ? Unmute : Mute, *channel};
    }
    // Anything starting with re is the reset step, tried only after every other kind.
    if (w0.startsWith(QLatin1String("re")))
        return Step{ResetVoiceWeb, 0};
    return std::nullopt;
}

namespace {

QStringList typedSteps(const QString &text)
{
    static const QRegularExpression joiners(QStringLiteral("\\b(and|then)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString t = text;
    // The words "and" and "then" join steps just as commas do. A final comma, as InjectAction
    // leaves, is dropped, and blank text gives no steps.
    t.replace(joiners, QStringLiteral(","));
    t = t.trimmed();
    if (t.endsWith(QLatin1Char(',')))
        t.chop(1);
    if (t.trimmed().isEmpty())
        return {};
    QStringList parts = t.split(QLatin1Char(','));
    for (QString &p : parts)
        p = p.trimmed();
    return parts;
}

} // namespace

SequenceCheck validateSequence(const QString &text)
{
    SequenceCheck check;
    const QStringList parts = typedSteps(text);
    for (int i = 0; i < parts.size(); ++i) {
        // A step beyond StepCount fails the whole sequence, with the action cleared.
        if (i >= StepCount) {
            check.badStep = i;
            check.badText = parts[i];
            check.why = QStringLiteral("An event holds at most seven actions.");
            check.action = {};
            return check;
        }
        QString why;
        const auto step = parseStep(parts[i], &why);
        // A failing step is reported by its index and text with parseStep's reason, which is empty
        // for a step of unknown kind, and the action is cleared.
        if (!step) {
            check.badStep = i;
            check.badText = parts[i];
            check.why = why;
            check.action = {};
            return check;
        }
        check.action[size_t(2 * i)] = step->command;
        check.action[size_t(2 * i + 1)] = step->parameter;
    }
    // Empty text passes, with the action as SequenceCheck starts it.
    return check;
}

QString formatSequence(const QString &text)
{
    QStringList texts;
    const QStringList parts = typedSteps(text);
    for (int i = 0; i < parts.size() && i < StepCount; ++i) {
        const auto step = parseStep(parts[i]);
        // Unreadable steps stay as empty entries so the others keep their places, and steps beyond
        // StepCount are dropped.
        texts << (step ? Bytes2Action(step->command, step->parameter) : QString());
    }
    return texts.join(QStringLiteral(", "));
}

QString InjectAction(const QString &cellText, int caret, const QString &stepText)
{
    // The caret is clamped into the text. A cell "Log Meters, Pause for 1 sec(s)" with the caret
    // after "Log Meters," gives "Log Meters, <step>, Pause for 1 sec(s)". At the end of the cell
    // it leaves a trailing comma, which typedSteps ignores.
    const int at = std::clamp(caret, 0, int(cellText.size()));
    QString before = cellText.left(at).trimmed();
    if (before.endsWith(QLatin1Char(',')))
        before.chop(1);
    if (!before.isEmpty())
        before += QStringLiteral(", ");
    QString result = (before + stepText + QLatin1Char(',') + cellText.mid(at)).trimmed();
    // Removes the doubled commas left where the text after the caret already began with a comma.
    while (result.contains(QStringLiteral(",,")))
        result.replace(QStringLiteral(",,"), QStringLiteral(","));
    return result;
}

} // namespace EventSteps
