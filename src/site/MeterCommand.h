#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The parameter bytes of a meter calibration (command 194) from its 4 data bytes (channel,
// mode, unit index, reference channel) and the value text. The value text is a decimal number:
// digits with at most one point and at most three digits after it, an optional leading minus.
namespace MeterCommand {

bool isValidValueText(const QString &text);

// nullopt when the mode needs a value text and the text is not a valid number, or when the
// data is shorter than 4 bytes.
std::optional<QByteArray> parameters(const QByteArray &data, const QString &valueText);

} // namespace MeterCommand
