#include "LogTemplateSets.h"

#include "SEEPromImage.h"

#include <algorithm>

namespace LogTemplateSets {

namespace {

constexpr int MaxExpansions = 3;

QString htmlLogHeader(const SEEPromImage &labels, int expansions)
{
    QString header = QStringLiteral(
        "<html><head><meta http-equiv=\"refresh\" content=\"60\"><style type=\"text/css\">"
        "body{font-family: arial;}td {white-space: nowrap;}</style></head><body>"
        "<span style=\"font-size: large\">%sitename</span><br /><tr><table border=1><b><td>Date/Time</td>");
    const int lastChannel = 8 * std::clamp(expansions, 0, MaxExpansions) + 7;
    // Labels come from the unit or the operator; escaped, they cannot break the page.
    for (int c = 0; c <= lastChannel; ++c)
        header += QStringLiteral("<td>") + labels.MeterLabels[size_t(c)].toHtmlEscaped() + QStringLiteral("</td><td>")
                  + labels.StatusLabels[size_t(c)].toHtmlEscaped() + QStringLiteral("</b></td>");
    return header + QStringLiteral("</tr>");
}

} // namespace

Templates builtIn(Set set, const SEEPromImage &labels, int expansions)
{
    switch (set) {
    case VQDefault:
        return {QString(), QStringLiteral("%sitename %timestamp\r\n"),
                QStringLiteral("{%mtrname: %mtrvalue %statname: %statvalue} "), QString()};
    case CSV:
        return {QString(), QStringLiteral("%sitename,%timestamp,"), QStringLiteral("%mtrname,%mtrvalue,%statname,%statvalue,"),
                QString()};
    case HTML:
        break;
    }
    return {htmlLogHeader(labels, expansions), QStringLiteral("<tr><td>%timestamp</td>"),
            QStringLiteral("<td>%mtrvalue</td><td>%statvalue</td>"), QStringLiteral("</tr>")};
}

QString logFileFor(Set set, const QString &path)
{
    const bool html = path.endsWith(QLatin1String("html"), Qt::CaseInsensitive);
    if (path.isEmpty() || (set == HTML) == html)
        return path;
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > slash ? path.left(dot) : path;
    return base + (set == HTML ? QStringLiteral(".html") : QStringLiteral(".rtf"));
}

} // namespace LogTemplateSets
