/*
 * Serves the operators window's buttons from one packed text, split once into a list. text and
 * toolTip read the two halves of an entry, and enabledFor keeps the later buttons from virtual
 * meters. insertion turns a button into the text and caret to insert. An index outside the list
 * gives empty text and tooltip through QList::value.
 */
#include "OperatorPalette.h"

#include <QStringList>

namespace korvo {

namespace {

// Buttons separated by ",", each a text and its tool tip separated by ";".
const char *const PaletteText =
    "+;Plus,-;Minus,/;Divide,*;Multiply,^;Power,AND;Logical AND,NAND;Logical NAND,OR;Logical OR,"
    "NOR;Logic NOR,XOR;Logic XOR,NOT;Logic NOT,Mod;Modulus,Exp();Exponent (e^()),Log();Logarithmic,"
    "Sqr();Square Root,Abs();Absolute Value,Cos();Cosine,Sin();Sine,Tan();Tangent,Atn();Arctangent,"
    "=;Equals,<>;Not equals,<;Less than,<=;Less than or equals,>;Greater than,>=;Greater than or equals,"
    "IF;Logical compare block start,THEN;When logical compare results in TRUE,"
    "ELSEIF;When logical compare results in FALSE (introduce new compare),"
    "ELSE;When logical compare results in FALSE,END IF;Logical compare block end,"
    "TRUE;Logical true (1 equivelent),FALSE;Logical false (0 equivelent),"
    "NOW;Current date and time based on PC clock";

// Buttons from here on make sense in scripts only: comparisons, blocks and the clock.
constexpr int FirstScriptOnlyButton = 20;

const QStringList &buttons()
{
    // The list is built on first use and kept; count and every lookup index into it.
    static const QStringList list = QString::fromLatin1(PaletteText).split(QLatin1Char(','));
    return list;
}

} // namespace

Insertion Insertion::of(const QString &text)
{
    // Sqr() puts the caret at 4, between the parentheses; AND puts it at 3, behind the text.
    const bool call = text.endsWith(QStringLiteral("()"));
    return {text, int(text.size()) - (call ? 1 : 0)};
}

int OperatorPalette::count()
{
    return int(buttons().size());
}

QString OperatorPalette::text(int index)
{
    return buttons().value(index).section(QLatin1Char(';'), 0, 0);
}

QString OperatorPalette::toolTip(int index)
{
    return buttons().value(index).section(QLatin1Char(';'), 1);
}

// A script editor gets every button. A virtual meter gets indices 0 to 19, the arithmetic, logic
// and function buttons up to Atn().
bool OperatorPalette::enabledFor(int index, OperatorsPurpose purpose)
{
    return purpose == OperatorsPurpose::ScriptEditor || index < FirstScriptOnlyButton;
}

Insertion OperatorPalette::insertion(int index)
{
    const QString shown = text(index);
    // Caret 5 sits just after the opening parenthesis.
    if (shown == QLatin1String("NAND"))
        return {QStringLiteral("Not ( And )"), 5};
    if (shown == QLatin1String("NOR"))
        return {QStringLiteral("Not ( Or )"), 5};
    return Insertion::of(shown);
}

} // namespace korvo
