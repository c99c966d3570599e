/*
 * Computes the coloured spans for a stretch of script text in two passes: first whole-word matches
 * of each command table name, then one walk that finds strings and comments. Both passes append to
 * one list, so the string and comment spans come after the command spans and paint over them.
 */
#include "ScriptColouring.h"

#include "ScriptCommands.h"

namespace korvo {

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

void addCommandSpans(const QString &text, int regionStart, int regionEnd, QList<ColourSpan> &spans)
{
    const ScriptCommands &commands = ScriptCommands::table();
    for (int i = 0; i < commands.count(); ++i) {
        const QString name = commands.plainName(i);
        // Each name is searched from the region's start. The loop stops at the first occurrence
        // that would run past regionEnd, so a name straddling the region's end is not coloured.
        for (int at = text.indexOf(name, regionStart, Qt::CaseSensitive); at >= 0 && at + name.size() <= regionEnd;
             at = text.indexOf(name, at + 1, Qt::CaseSensitive)) {
            const int end = at + int(name.size());
            // The neighbours are checked even outside the region. In "Meter_GetValue2" the name
            // "Meter_GetValue" is skipped, because "2" is a word character.
            const bool wordStart = at == 0 || !isWordCharacter(text.at(at - 1));
            const bool wordEnd = end == text.size() || !isWordCharacter(text.at(end));
            if (wordStart && wordEnd)
                spans.append({at, int(name.size()), ScriptColour::Command});
        }
    }
}

void addStringAndCommentSpans(const QString &text, int regionStart, int regionEnd, QList<ColourSpan> &spans,
                              bool *carriedString)
{
    // A string carried in from the previous region starts at regionStart, so its closing quote
    // paints from there.
    bool inString = carriedString && *carriedString;
    bool inComment = false;
    int start = regionStart;
    for (int i = regionStart; i < regionEnd; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') && !inComment) {
            if (inString)
                spans.append({start, i - start + 1, ScriptColour::String});
            else
                start = i;
            inString = !inString;
        } else if (c == QLatin1Char('\'') && !inString && !inComment) {
            inComment = true;
            start = i;
        }
        // A line end closes the comment without being painted itself. A comment still open at the
        // region's last character is painted through it: "x 'hi" gives a span at 2 of length 3.
        if (inComment && isLineEnd(c)) {
            spans.append({start, i - start, ScriptColour::Comment});
            inComment = false;
        } else if (inComment && i == regionEnd - 1) {
            spans.append({start, i - start + 1, ScriptColour::Comment});
        }
    }
    // Without the flag, a string still open at the region's end gets no span.
    if (carriedString) {
        if (inString)
            spans.append({start, regionEnd - start, ScriptColour::String});
        *carriedString = inString;
    }
}

} // namespace

QList<ColourSpan> scriptColourSpans(const QString &text, int regionStart, int regionEnd, bool *inString)
{
    regionStart = qBound(0, regionStart, int(text.size()));
    regionEnd = qBound(regionStart, regionEnd, int(text.size()));
    QList<ColourSpan> spans;
    addCommandSpans(text, regionStart, regionEnd, spans);
    addStringAndCommentSpans(text, regionStart, regionEnd, spans, inString);
    return spans;
}

} // namespace korvo
