#pragma once

#include "Value.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace korvo::vbs {

// A mistake found while reading or compiling code, before any of it runs.
struct CompileError
{
    int number;
    QString description;
    int line;
    int column;
};

enum class TokenKind { Identifier, Literal, Operator, Newline, Colon, End };

struct Token
{
    TokenKind kind = TokenKind::End;
    QString text;  // an identifier as spelled, or an operator's characters
    QString lower; // an identifier in lower case, for keywords and names
    Value value;   // a literal
    int line = 1;
    int column = 1;
    bool spaceBefore = false;
};

// Splits code into tokens: names without regard to case, numbers, "strings", #dates#, &H and &O
// numbers, operators; joins lines continued with " _", drops comments (' and Rem). Throws
// CompileError for a character or literal it cannot read.
std::vector<Token> tokenize(const QString &code);

} // namespace korvo::vbs
