/*
 * Checks a calibration value text and builds the parameter bytes from the four data bytes and that
 * text. Mode 0 never looks at the text, so any text succeeds there.
 */
#include "MeterCommand.h"

#include <QRegularExpression>

namespace MeterCommand {

bool isValidValueText(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]*(\\.[0-9]{0,3})?$"));
    return !text.isEmpty() && text != QLatin1String("-") && number.match(text).hasMatch();
}

std::optional<QByteArray> parameters(const QByteArray &data, const QString &valueText)
{
    if (data.size() < 4)
        return std::nullopt;
    const char channel = data.at(0);
    const quint8 mode = quint8(data.at(1));
    const char unit = data.at(2);
    const char reference = data.at(3);
    QByteArray params;
    params.append(channel).append(char(mode));
    if (mode == 0)
        return params.append(unit);
    if (!isValidValueText(valueText))
        return std::nullopt;
    // Mode 5 sends channel, mode, unit, value, CR, reference; any other nonzero mode sends
    // channel, mode, value, CR, unit.
    if (mode == 5)
        params.append(unit);
    params.append(valueText.toLatin1()).append('\r');
    params.append(mode == 5 ? reference : unit);
    return params;
}

} // namespace MeterCommand
