#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace korvo::vbs {

class HostObject;
struct ArrayData;

// A script's value: the language's Variant. Values are cheap to copy; arrays are shared until
// written (copy on write), as the language copies an array on assignment.
class Value
{
public:
    // The numbers VarType() answers.
    enum class Type : int {
        Empty = 0, Null = 1, Integer = 2, Long = 3, Single = 4, Double = 5, Currency = 6,
        Date = 7, String = 8, Object = 9, Error = 10, Boolean = 11, Byte = 17, Array = 8192
    };

    Value(); // Empty
    static Value null();
    static Value boolean(bool b);
    static Value byte(quint8 b);
    static Value integer(qint16 i);
    static Value longValue(qint32 l);
    static Value single(float f);
    static Value real(double d); // Double
    static Value date(const QDateTime &local);
    static Value string(const QString &s);
    // A null pointer gives Nothing.
    static Value object(std::shared_ptr<HostObject> object);
    static Value nothing();

    Type type() const;
    bool isEmpty() const;
    bool isNull() const;
    bool isObject() const; // also Nothing
    bool isArray() const;

    // Conversions by the language's rules (as CDbl, CLng, CInt, CBool, CStr, CDate). They throw
    // ScriptException: 13 type mismatch, 6 overflow, 94 invalid use of Null, 424 object required.
    double toDouble() const;
    qint32 toLong() const;
    qint16 toInteger() const;
    bool toBool() const;
    QString toString() const;
    QDateTime toDateTime() const;
    std::shared_ptr<HostObject> toObject() const; // null for Nothing

    // --- More kinds of value --------------------------------------------------------------
    // Currency: a fixed-point number with four decimals, held as its value times 10000.
    static Value currency(qint64 tenThousandths);
    // A date as the language counts it: days since 30 December 1899, the time as the fraction.
    static Value dateSerial(double days);
    // An argument left out in the middle of a call (MsgBox "Hi", , "Title"): the Error type.
    static Value missing();

    // What VarType() answers: type(), and for an array Array + Variant (8204).
    int varType() const;
    bool isNumeric() const; // Boolean, Byte, Integer, Long, Single, Double, Currency
    bool isNothing() const;

    // The stored number of a numeric, Boolean or Date value (Empty: 0), without conversion rules.
    double number() const;
    // Currency in ten-thousandths; for Currency values only.
    qint64 currencyValue() const;
    // The language's day count of a Date value; for Date values only.
    double dateValue() const;
    // For String values only: the text without conversion.
    const QString &stringRef() const;
    // Joining texts past this length stops the script instead of exhausting the program's memory
    // (a doubling loop reaches it in a few dozen steps).
    static constexpr qsizetype MaxStringLength = 64 * 1024 * 1024;
    // For String values only: appends text where the string is (a script building a long text
    // one piece at a time then takes linear time). Throws 14 beyond the longest string.
    void appendString(const QString &text);

    // More conversions by the language's rules (as CByte, CSng, CCur).
    quint8 toByte() const;
    float toSingle() const;
    qint64 toCurrency() const;
    // The day count of the value converted to a date (CDate), for arithmetic on dates.
    double toDateSerial() const;

    // --- Arrays ------------------------------------------------------------------------------
    // Arrays count every dimension from 0 (the language has no other lower bound). Dimensions
    // are numbered from 0 here; UBound(a, 1) is upperBound(0). Elements are kept with the first
    // index varying fastest, which is also the order For Each visits them in.
    static Value array(const std::vector<Value> &elements); // one dimension, 0..size-1
    static Value array(const QList<Value> &elements);
    // An array of Empty elements; upperBounds[i] of -1 gives an empty dimension (as Array()).
    static Value array(const std::vector<int> &upperBounds);
    int dimensions() const;          // 0 for a value that is not an array
    int lowerBound(int dim) const;   // throws 9 for a dimension the array does not have
    int upperBound(int dim) const;   // throws 9 likewise
    // One element; throws 9 for a wrong number of indexes or an index out of range.
    Value element(const std::vector<int> &indexes) const;
    void setElement(const std::vector<int> &indexes, const Value &value);
    // The element to write into (unshares the array first); throws 9 like element().
    Value &elementRef(const std::vector<int> &indexes);
    // Every element, first index fastest.
    const std::vector<Value> &elements() const;
    // Fixed-size arrays (Dim a(5)) refuse ReDim and Erase's freeing with error 10.
    bool isFixedArray() const;
    void setFixedArray(bool fixed);
    // ReDim Preserve: only the last dimension may change; elements are kept.
    void redimPreserve(const std::vector<int> &upperBounds);

    // --- Printing ------------------------------------------------------------------------------
    // A Double as the language prints it: 15 significant digits, "1E+21", "-1.5E-07".
    static QString formatDouble(double d);
    static QString formatSingle(float f); // 7 significant digits
    static QString formatCurrency(qint64 tenThousandths);
    static QString formatDate(double days); // the program locale's short date and/or long time

    // Reads a number the way the language converts a string to a number: blanks around it,
    // a sign, the locale's decimal separator, an exponent, &H and &O. False if it is not one.
    static bool parseNumber(const QString &text, double &result);
    // Reads a date or time text (the program locale's formats, month/day/year, year-month-day).
    static bool parseDate(const QString &text, double &days);

    static double toSerial(const QDateTime &local);
    static QDateTime fromSerial(double days);

private:
    Type m_type = Type::Empty;
    union {
        bool b;
        quint8 by;
        qint16 i;
        qint32 l;
        float f;
        double d; // Double and Date
        qint64 cy;
    } m_n{};
    QString m_s;
    // The object (HostObject) or the array (ArrayData), as m_type says: one pointer keeps
    // every value small to copy.
    std::shared_ptr<void> m_ref;

    ArrayData &arrayData() const { return *static_cast<ArrayData *>(m_ref.get()); }
    void detachArray();
};

// The accessors every operator and statement uses, inline for the interpreter's inner loop.
inline Value::Type Value::type() const
{
    return m_type;
}

inline bool Value::isEmpty() const
{
    return m_type == Type::Empty;
}

inline bool Value::isNull() const
{
    return m_type == Type::Null;
}

inline bool Value::isObject() const
{
    return m_type == Type::Object;
}

inline bool Value::isArray() const
{
    return m_type == Type::Array;
}

inline double Value::number() const
{
    switch (m_type) {
    case Type::Boolean: return m_n.b ? -1.0 : 0.0;
    case Type::Byte: return m_n.by;
    case Type::Integer: return m_n.i;
    case Type::Long: return m_n.l;
    case Type::Single: return m_n.f;
    case Type::Double: case Type::Date: return m_n.d;
    case Type::Currency: return double(m_n.cy) / 10000.0;
    default: return 0;
    }
}

inline Value Value::real(double d)
{
    Value v;
    v.m_type = Type::Double;
    v.m_n.d = d;
    return v;
}

inline Value Value::longValue(qint32 l)
{
    Value v;
    v.m_type = Type::Long;
    v.m_n.l = l;
    return v;
}

inline Value Value::integer(qint16 i)
{
    Value v;
    v.m_type = Type::Integer;
    v.m_n.i = i;
    return v;
}

inline Value Value::boolean(bool b)
{
    Value v;
    v.m_type = Type::Boolean;
    v.m_n.b = b;
    return v;
}

} // namespace korvo::vbs
