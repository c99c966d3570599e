#pragma once

#include <QString>

namespace korvo {

// Who the operators window inserts into: the script editor gets every button and the global
// functions; a virtual meter's formula gets the arithmetic and logic buttons and no Set member.
enum class OperatorsPurpose { ScriptEditor, VirtualMeter };

// Text to put in place of the target's selection, and where the caret goes within it.
struct Insertion
{
    QString text;
    int caret = 0;
    bool operator==(const Insertion &) const = default;

    // The caret goes behind the text, or between the parentheses of a text ending in "()".
    static Insertion of(const QString &text);
};

// The buttons of the operators window.
class OperatorPalette
{
public:
    static int count();
    static QString text(int index);
    static QString toolTip(int index);
    static bool enabledFor(int index, OperatorsPurpose purpose);
    // What a button inserts. The language has no NAND or NOR operator, so those two insert the
    // negation of And / Or with the caret where the first operand goes.
    static Insertion insertion(int index);
};

} // namespace korvo
