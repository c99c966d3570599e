#pragma once

#include <QString>

namespace korvo {

// The editor's text with its selection; lines end at '\n'. The caret is at selectionStart when
// nothing is selected.
struct EditorText
{
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;
    bool operator==(const EditorText &) const = default;
};

// Indent and outdent (prefix two spaces), comment and uncomment (prefix "'").
//
// A selection that spans a line break acts on every line it touches, from the start of its first
// line; a line break that ends the selection leaves the line after it alone. The changed block
// stays selected. Without such a selection the prefix is added at the caret (the caret moves
// behind it), or removed when the text after the caret begins with it.
class ScriptBlockEdit
{
public:
    static const QString IndentPrefix;
    static const QString CommentPrefix;

    static EditorText addPrefix(const EditorText &in, const QString &prefix);
    static EditorText removePrefix(const EditorText &in, const QString &prefix);
    // Whether the edit acts on whole lines (and so the whole text is recoloured), rather than
    // on the caret's line.
    static bool spansLines(const EditorText &in);
};

} // namespace korvo
