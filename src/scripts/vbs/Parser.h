#pragma once

#include "Ast.h"
#include "Lexer.h"

namespace korvo::vbs {

// One piece of code handed to the engine, compiled: its procedures, its top-level statements
// and the global variables it declares.
struct Unit
{
    std::vector<std::shared_ptr<Procedure>> procedures;
    Block topLevel;
    QStringList globals;   // lower case
    QStringList constants; // the globals that are Consts
    std::shared_ptr<const QStringList> sourceLines;
};

// Both throw CompileError.
Unit parseProgram(const QString &code);
// One expression and nothing after it.
ExprPtr parseExpression(const QString &code);

} // namespace korvo::vbs
