/*
 * Converts a window placement to and from the workspace's "Left|Top|Width|Height|State" text,
 * filling unreadable or non-positive values from the screen size.
 */
#include "WindowPlacement.h"

#include <QStringList>

namespace {

double valueOf(const QString &part)
{
    bool ok = false;
    const double value = part.trimmed().toDouble(&ok);
    // Unreadable text counts as 0, which positive() then replaces with the screen-based default.
    return ok ? value : 0;
}

double positive(double value, double fallback)
{
    return value > 0 ? value : fallback;
}

} // namespace

QString WindowPlacement::numberText(double value)
{
    // Rounding through float to seven significant digits keeps single precision: 1234.5678901
    // becomes "1234.568".
    return QString::number(static_cast<float>(value), 'g', 7);
}

QString WindowPlacement::toText() const
{
    return QStringList{numberText(left), numberText(top), numberText(width), numberText(height), QString::number(state)}
        .join(QLatin1Char('|'));
}

bool WindowPlacement::fromText(const QString &text, double screenWidth, double screenHeight, WindowPlacement &placement)
{
    // A missing entry places the window by the screen; a cut one is left alone.
    QStringList parts = text.isEmpty() ? QStringList() : text.split(QLatin1Char('|'));
    // One to three parts are refused, so "10|20|30" fails, while "10|20|30|40" is accepted with a
    // normal state; parts beyond the fifth are ignored.
    if (!parts.isEmpty() && parts.size() < 4)
        return false;
    while (parts.size() < 5)
        parts.append(QString());
    placement.left = positive(valueOf(parts[0]), screenWidth / 10);
    placement.top = positive(valueOf(parts[1]), screenHeight / 10);
    placement.width = positive(valueOf(parts[2]), screenWidth * 8 / 10);
    placement.height = positive(valueOf(parts[3]), screenHeight * 8 / 10);
    const int state = int(valueOf(parts[4]));
    placement.state = (state == Maximized) ? Maximized : Normal;
    return true;
}
