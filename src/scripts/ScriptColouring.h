#pragma once

#include <QList>
#include <QString>

namespace korvo {

// What the script editor paints: command names blue, strings red, comments green; everything
// else stays black.
enum class ScriptColour { Command, String, Comment };

struct ColourSpan
{
    int start = 0;
    int length = 0;
    ScriptColour colour = ScriptColour::Command;
    bool operator==(const ColourSpan &) const = default;
};

// The spans to paint over [regionStart, regionEnd) of text, in the order they are to be painted:
// a later span paints over an earlier one, so a command name inside a string or a comment ends
// up red or green. Lines end at '\n' (or '\r').
//
// Commands are the command table's names, matched case-sensitively as whole words. Strings and
// comments come from one walk over the region: a double quote outside a comment opens or closes
// a string (an open string runs on over line ends), an apostrophe outside a string opens a
// comment, and a line end or the region's end closes it; a comment that reaches the end of the
// region is painted to its last character.
//
// With `inString`, the walk starts inside a string when it is set and leaves it telling whether a
// string is still open at the region's end; such a string is painted to the region's end. An
// editor colouring line by line carries it from one line to the next.
QList<ColourSpan> scriptColourSpans(const QString &text, int regionStart, int regionEnd, bool *inString = nullptr);

inline QList<ColourSpan> scriptColourSpans(const QString &text)
{
    return scriptColourSpans(text, 0, int(text.size()));
}

} // namespace korvo
