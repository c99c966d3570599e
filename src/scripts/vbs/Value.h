#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

namespace korvo::vbs {

class HostObject;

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

    // ... the engine's own members follow (operators, arrays, the representation).
};

} // namespace korvo::vbs
