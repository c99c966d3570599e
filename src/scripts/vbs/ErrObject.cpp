/*
 * Implements the script's Err object and the table of built-in error texts. The runtime records a
 * caught error with set(), which takes its source from pendingSource when Err.Raise left one and
 * from the runtime-error text otherwise. Raise itself only fills pendingSource and throws a
 * ScriptException with the number and text. Scripts read Number, Description, Source, HelpFile and
 * HelpContext through call and write the first three through assign; member names are compared
 * case-insensitively.
 */
#include "ErrObject.h"

#include "ScriptException.h"

namespace korvo::vbs {

namespace {
const QString runtimeSource = QStringLiteral("VBScript runtime error");

[[noreturn]] void unsupported(const QString &member)
{
    throw ScriptException(438, QStringLiteral("Object doesn't support this property or method: 'Err.%1'").arg(member));
}

// Throws error 450 when the argument count lies outside min to max, both inclusive.
void requireArgs(const QList<Value> &args, qsizetype min, qsizetype max, const QString &member)
{
    if (args.size() < min || args.size() > max)
        throw ScriptException(450, QStringLiteral("Wrong number of arguments or invalid property assignment: '%1'")
                                       .arg(member));
}
} // namespace

QString errorText(int number)
{
    // Numbers not listed here give an empty text, which Raise replaces with a generic one.
    switch (number) {
    case 3: return QStringLiteral("Return without GoSub");
    case 5: return QStringLiteral("Invalid procedure call or argument");
    case 6: return QStringLiteral("Overflow");
    case 7: return QStringLiteral("Out of memory");
    case 9: return QStringLiteral("Subscript out of range");
    case 10: return QStringLiteral("This array is fixed or temporarily locked");
    case 11: return QStringLiteral("Division by zero");
    case 13: return QStringLiteral("Type mismatch");
    case 14: return QStringLiteral("Out of string space");
    case 28: return QStringLiteral("Out of stack space");
    case 35: return QStringLiteral("Sub or Function not defined");
    case 48: return QStringLiteral("Error in loading DLL");
    case 51: return QStringLiteral("Internal error");
    case 53: return QStringLiteral("File not found");
    case 57: return QStringLiteral("Device I/O error");
    case 58: return QStringLiteral("File already exists");
    case 61: return QStringLiteral("Disk full");
    case 67: return QStringLiteral("Too many files");
    case 70: return QStringLiteral("Permission denied");
    case 75: return QStringLiteral("Path/File access error");
    case 76: return QStringLiteral("Path not found");
    case 91: return QStringLiteral("Object variable not set");
    case 92: return QStringLiteral("For loop not initialized");
    case 94: return QStringLiteral("Invalid use of Null");
    case 424: return QStringLiteral("Object required");
    case 429: return QStringLiteral("ActiveX component can't create object");
    case 438: return QStringLiteral("Object doesn't support this property or method");
    case 450: return QStringLiteral("Wrong number of arguments or invalid property assignment");
    case 451: return QStringLiteral("Object not a collection");
    case 500: return QStringLiteral("Variable is undefined");
    case 501: return QStringLiteral("Illegal assignment");
    case 505: return QStringLiteral("Invalid or unqualified reference");
    default: return QString();
    }
}

void ErrObject::clear()
{
    number = 0;
    description.clear();
    source.clear();
    pendingSource.clear();
}

void ErrObject::set(int n, const QString &text)
{
    number = n;
    description = text;
    // pendingSource is consumed here, so a later error that did not come from Err.Raise gets the
    // default source instead of a stale one.
    source = pendingSource.isEmpty() ? runtimeSource : pendingSource;
    pendingSource.clear();
}

QString ErrObject::typeName() const
{
    return QStringLiteral("ErrObject");
}

QStringList ErrObject::memberNames() const
{
    return {QStringLiteral("Number"), QStringLiteral("Description"), QStringLiteral("Source"),
            QStringLiteral("Clear"), QStringLiteral("Raise"), QStringLiteral("HelpFile"), QStringLiteral("HelpContext")};
}

Value ErrObject::call(const QString &member, const QList<Value> &args)
{
    const QString m = member.toLower();
    if (m == QLatin1String("raise")) {
        // Raise takes the number plus up to four more arguments; only the second (source) and the
        // third (description) are read.
        requireArgs(args, 1, 5, member);
        const int n = args[0].toLong();
        // Scripts raise their own errors from vbObjectError up, which is a negative number.
        if (n == 0)
            throw ScriptException(5, errorText(5));
        // An argument whose value has the Error type counts as omitted, so the default source or
        // text is used in its place.
        const bool hasSource = args.size() > 1 && args[1].type() != Value::Type::Error;
        const bool hasText = args.size() > 2 && args[2].type() != Value::Type::Error;
        // Without a description the number's built-in text is used: Err.Raise 9 gives "Subscript
        // out of range", while Err.Raise 1234 has no text and gets "Unknown runtime error".
        QString text = hasText ? args[2].toString() : errorText(n);
        if (text.isEmpty())
            text = QStringLiteral("Unknown runtime error");
        // Stored before throwing so that set(), called for this exception, picks it up as the
        // error's source.
        pendingSource = hasSource ? args[1].toString() : runtimeSource;
        throw ScriptException(n, text);
    }
    // Every member other than Raise takes no arguments; Clear resets all fields, pendingSource
    // included, and returns an empty value.
    requireArgs(args, 0, 0, member);
    if (m == QLatin1String("number"))
        return Value::longValue(number);
    if (m == QLatin1String("description"))
        return Value::string(description);
    if (m == QLatin1String("source"))
        return Value::string(source);
    if (m == QLatin1String("helpfile"))
        return Value::string(QString());
    if (m == QLatin1String("helpcontext"))
        return Value::longValue(0);
    if (m == QLatin1String("clear")) {
        clear();
        return {};
    }
    // Any other member ends in error 438; unsupported never returns, so no value follows.
    unsupported(member);
}

void ErrObject::assign(const QString &member, const QList<Value> &args, const Value &value)
{
    // Only Number, Description and Source can be assigned, none with arguments; assigning Number
    // leaves Source and pendingSource as they are.
    requireArgs(args, 0, 0, member);
    const QString m = member.toLower();
    if (m == QLatin1String("number"))
        number = value.toLong();
    else if (m == QLatin1String("description"))
        description = value.toString();
    else if (m == QLatin1String("source"))
        source = value.toString();
    else
        unsupported(member);
}

} // namespace korvo::vbs
