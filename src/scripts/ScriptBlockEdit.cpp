/*
 * Indents, unindents, comments and uncomments editor text by adding or removing a prefix. A
 * selection within one line puts the prefix at, or takes it from, the selection's start and
 * collapses the selection there. A selection that crosses a line break is widened back to its
 * first line's start, and the prefix is handled at the start of every line in it. The result keeps
 * the changed lines selected, so repeated calls act on the same lines.
 */
#include "ScriptBlockEdit.h"

namespace korvo {

const QString ScriptBlockEdit::IndentPrefix = QStringLiteral("  ");
const QString ScriptBlockEdit::CommentPrefix = QStringLiteral("'");

namespace {

const QChar LineBreak = QLatin1Char('\n');

struct Block
{
    int start;
    int end;
};

// The selection widened back to the start of its first line.
Block lineBlock(const EditorText &in)
{
    // Start and end are clamped to the text and may be given in either order.
    const int start = qBound(0, qMin(in.selectionStart, in.selectionEnd), int(in.text.size()));
    const int end = qBound(0, qMax(in.selectionStart, in.selectionEnd), int(in.text.size()));
    // lastIndexOf from start - 1 finds the break before the first line; when none is found it
    // gives -1, and so 0.
    const int lineStart = start == 0 ? 0 : int(in.text.lastIndexOf(LineBreak, start - 1)) + 1;
    return {lineStart, end};
}

} // namespace

bool ScriptBlockEdit::spansLines(const EditorText &in)
{
    const int start = qBound(0, qMin(in.selectionStart, in.selectionEnd), int(in.text.size()));
    const int end = qBound(0, qMax(in.selectionStart, in.selectionEnd), int(in.text.size()));
    // True only when a line break lies inside the selection, including one that ends it.
    return in.text.mid(start, end - start).contains(LineBreak);
}

EditorText ScriptBlockEdit::addPrefix(const EditorText &in, const QString &prefix)
{
    if (!spansLines(in)) {
        const int caret = qBound(0, qMin(in.selectionStart, in.selectionEnd), int(in.text.size()));
        QString text = in.text;
        text.insert(caret, prefix);
        const int after = caret + int(prefix.size());
        return {text, after, after};
    }
    const Block block = lineBlock(in);
    QString changed = in.text.mid(block.start, block.end - block.start);
    // A trailing break is taken off first so the line after the selection gets no prefix. Selected
    // lines a and b ending in a break become 'a and 'b with the break kept.
    const bool endsWithBreak = changed.endsWith(LineBreak);
    if (endsWithBreak)
        changed.chop(1);
    changed.replace(LineBreak, LineBreak + prefix);
    changed.prepend(prefix);
    if (endsWithBreak)
        changed.append(LineBreak);
    const QString text = in.text.left(block.start) + changed + in.text.mid(block.end);
    // The changed lines stay selected, from the first line's start to the end of the changed
    // block.
    return {text, block.start, block.start + int(changed.size())};
}

EditorText ScriptBlockEdit::removePrefix(const EditorText &in, const QString &prefix)
{
    if (!spansLines(in)) {
        const int caret = qBound(0, qMin(in.selectionStart, in.selectionEnd), int(in.text.size()));
        QString text = in.text;
        // The prefix is removed only when the text right at the caret begins with it; otherwise
        // the text is unchanged.
        if (QStringView(text).mid(caret).startsWith(prefix))
            text.remove(caret, prefix.size());
        return {text, caret, caret};
    }
    const Block block = lineBlock(in);
    QString changed = in.text.mid(block.start, block.end - block.start);
    // Removes the prefix after each break, then from the first line. Lines without it at their
    // very start, such as an indented comment, are left as they are.
    changed.replace(LineBreak + prefix, QString(LineBreak));
    if (changed.startsWith(prefix))
        changed.remove(0, prefix.size());
    const QString text = in.text.left(block.start) + changed + in.text.mid(block.end);
    return {text, block.start, block.start + int(changed.size())};
}

} // namespace korvo
