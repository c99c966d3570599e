#pragma once

#include "Value.h"

#include <optional>

namespace korvo::vbs::ops {

// The language's operators on Variants. They throw ScriptException (13 type mismatch, 6 overflow,
// 11 division by zero) and propagate Null as the language does.
Value add(const Value &a, const Value &b);
Value subtract(const Value &a, const Value &b);
Value multiply(const Value &a, const Value &b);
Value divide(const Value &a, const Value &b);
Value intDivide(const Value &a, const Value &b);
Value modulo(const Value &a, const Value &b);
Value power(const Value &a, const Value &b);
Value negate(const Value &a);
Value concat(const Value &a, const Value &b);

enum class Comparison { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };
// a compared to b: negative, zero or positive; nullopt when either is Null. A number compared
// with a string is compared as a number when either side was written as a literal in the code,
// otherwise the number is the smaller, as the language does.
std::optional<int> compare(const Value &a, const Value &b, bool aLiteral = false, bool bLiteral = false);
// A Boolean, or Null when either side is Null.
Value compare(Comparison op, const Value &a, const Value &b, bool aLiteral = false, bool bLiteral = false);
// Object identity; 424 unless both are objects (or Nothing).
bool is(const Value &a, const Value &b);

// Logical on Booleans, bitwise on numbers.
Value logicalNot(const Value &a);
Value logicalAnd(const Value &a, const Value &b);
Value logicalOr(const Value &a, const Value &b);
Value logicalXor(const Value &a, const Value &b);
Value logicalEqv(const Value &a, const Value &b);
Value logicalImp(const Value &a, const Value &b);

} // namespace korvo::vbs::ops
