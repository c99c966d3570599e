/*
 * Feeds each text block to scriptColourSpans, carrying the open-string state from block to block
 * in the block state. The colours are mapped to blue, red and dark green.
 */
#include "ScriptHighlighter.h"

#include "ScriptColouring.h"

namespace {

enum BlockState { Plain = 0, OpenString = 1 };

QColor colourOf(korvo::ScriptColour colour)
{
    switch (colour) {
    case korvo::ScriptColour::Command:
        return QColor(0, 0, 255);
    case korvo::ScriptColour::String:
        return QColor(255, 0, 0);
    case korvo::ScriptColour::Comment:
        return QColor(0, 128, 0);
    }
    return Qt::black;
}

} // namespace

ScriptHighlighter::ScriptHighlighter(QTextDocument *document) : QSyntaxHighlighter(document) {}

void ScriptHighlighter::highlightBlock(const QString &text)
{
    // The first block's previous state is -1, so it starts outside a string. Storing a changed
    // state makes Qt re-highlight the next block.
    bool inString = previousBlockState() == OpenString;
    for (const korvo::ColourSpan &span : korvo::scriptColourSpans(text, 0, int(text.size()), &inString))
        setFormat(span.start, span.length, colourOf(span.colour));
    setCurrentBlockState(inString ? OpenString : Plain);
}
