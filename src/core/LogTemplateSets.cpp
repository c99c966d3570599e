/*
 * Builds the three built-in template sets, recognises the HTML Log Header of earlier versions by
 * its fixed opening and closing, and changes a log file's extension to suit a set.
 */
#include "LogTemplateSets.h"

#include <algorithm>

namespace LogTemplateSets {

namespace {

// Shared by the HTML set and the check for earlier headers, so changing it stops earlier headers
// from being recognised.
const QString HtmlHead = QStringLiteral(
    "<html><head><meta http-equiv=\"refresh\" content=\"60\"><style type=\"text/css\">"
    "body{font-family: arial;}td {white-space: nowrap;}</style></head><body>"
    "<span style=\"font-size: large\">%sitename</span><br />");

} // namespace

Templates builtIn(Set set)
{
    switch (set) {
    case VQDefault:
        return {QString(), QStringLiteral("%sitename %timestamp\r\n"),
                QStringLiteral("{%mtrname: %mtrvalue %statname: %statvalue} "), QString()};
    case CSV:
        return {QString(), QStringLiteral("%sitename,%timestamp,"), QStringLiteral("%mtrname,%mtrvalue,%statname,%statvalue,"),
                QString()};
    case HTML:
        // HTML falls through to the return after the switch, which also serves any value outside
        // the enum.
        break;
    }
    return {HtmlHead + QStringLiteral("<table border=1><tr style=\"font-weight: bold\"><td>Date/Time</td>")
                + ChannelNames + QStringLiteral("</tr>"),
            QStringLiteral("<tr><td>%timestamp</td>"), QStringLiteral("<td>%mtrvalue</td><td>%statvalue</td>"),
            QStringLiteral("</tr>")};
}

QString currentLogHeader(const QString &logHeader)
{
    // Earlier versions wrote each channel's labels as "<td>meter</td><td>status</b></td>".
    static const QString earlierColumns = QStringLiteral("<tr><table border=1><b><td>Date/Time</td>");
    const bool earlier = logHeader.startsWith(HtmlHead + earlierColumns)
        && logHeader.endsWith(QLatin1String("</b></td></tr>"));
    // An earlier header is replaced whole by the present HTML Log Header, so anything edited in it
    // is dropped.
    return earlier ? builtIn(HTML)[SiteLogs::LogHeader] : logHeader;
}

QString logFileFor(Set set, const QString &path)
{
    const bool html = path.endsWith(QLatin1String("html"), Qt::CaseInsensitive);
    // Example: HTML with "C:/logs/a.html" comes back unchanged, while CSV with it gives
    // "C:/logs/a.rtf"; an empty path stays empty.
    if (path.isEmpty() || (set == HTML) == html)
        return path;
    // A dot counts only after the last slash of either kind, so "my.dir/log" gains ".rtf" instead
    // of being cut at "my.".
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > slash ? path.left(dot) : path;
    return base + (set == HTML ? QStringLiteral(".html") : QStringLiteral(".rtf"));
}

} // namespace LogTemplateSets
