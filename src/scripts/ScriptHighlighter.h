#pragma once

#include <QSyntaxHighlighter>

// Paints the script editor's text line by line with the script colouring: commands blue, strings
// red, comments green. A string left open at a line's end goes on into the next line.
class ScriptHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit ScriptHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;
};
