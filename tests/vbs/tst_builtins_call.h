#pragma once

// Calls built-in functions by name as the engine does, and shows their results in a form that
// names the type and does not depend on the machine's locale, so that tables of cases read
// like the scripts they stand for.

#include "Builtins.h"
#include "DateSerial.h"
#include "ScriptException.h"

#include <QLocale>
#include <QStringList>
#include <QTest>

namespace builtin_test {

using korvo::vbs::Value;

inline Value S(const QString &s) { return Value::string(s); }
inline Value I(qint16 i) { return Value::integer(i); }
inline Value L(qint32 l) { return Value::longValue(l); }
inline Value D(double d) { return Value::real(d); }
inline Value B(bool b) { return Value::boolean(b); }
inline Value Null() { return Value::null(); }
inline Value Dt(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    const double day = *korvo::vbs::dates::daySerial(y, m, d);
    const double time = (h * 3600 + n * 60 + s) / 86400.0;
    return Value::dateSerial(day >= 0 ? day + time : day - time);
}

inline QString show(const Value &v);

inline QString showDate(double serial)
{
    const korvo::vbs::dates::Civil c = korvo::vbs::dates::toCivil(serial);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

// "Type:text": String:abc, Long:3, Date:2024-07-04 00:00:00, Null, Array:[String:a,String:b].
inline QString show(const Value &v)
{
    switch (v.type()) {
    case Value::Type::Empty: return QStringLiteral("Empty");
    case Value::Type::Null: return QStringLiteral("Null");
    case Value::Type::Date: return QStringLiteral("Date:") + showDate(v.dateValue());
    case Value::Type::Array: {
        QStringList items;
        for (const Value &e : v.elements())
            items << show(e);
        return QStringLiteral("Array:[") + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    default: break;
    }
    static const char *const names[] = {"Empty", "Null", "Integer", "Long", "Single", "Double", "Currency",
                                        "Date", "String", "Object", "Error", "Boolean"};
    const int t = int(v.type());
    const QString name = t < 12 ? QString::fromLatin1(names[t]) : QStringLiteral("Byte");
    return name + QLatin1Char(':') + v.toString();
}

// The result of the call as show() gives it, or "error N" for a ScriptException.
inline QString call(korvo::vbs::BuiltinContext &context, const char *name, const QList<Value> &args)
{
    const korvo::vbs::Builtin *builtin = korvo::vbs::findBuiltin(QString::fromLatin1(name));
    if (!builtin)
        return QStringLiteral("no such builtin");
    if (args.size() < builtin->minArgs || args.size() > builtin->maxArgs)
        return QStringLiteral("error 450");
    try {
        return show(builtin->fn(context, args));
    } catch (const korvo::vbs::ScriptException &e) {
        return QStringLiteral("error %1").arg(e.number());
    }
}

inline QString call(const char *name, const QList<Value> &args)
{
    korvo::vbs::BuiltinContext context;
    return call(context, name, args);
}

struct Case
{
    const char *name;
    QList<Value> args;
    QString expected;
};

// Runs every case and fails once, naming each case that went wrong.
inline void checkCases(const QList<Case> &cases)
{
    QStringList wrong;
    for (const Case &c : cases) {
        const QString actual = call(c.name, c.args);
        if (actual == c.expected)
            continue;
        QStringList args;
        for (const Value &a : c.args)
            args << show(a);
        wrong << QStringLiteral("%1(%2) gave %3, expected %4")
                     .arg(QLatin1String(c.name), args.join(QStringLiteral(", ")), actual, c.expected);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// Sets the program's locale for one test and puts the previous one back.
class LocaleScope
{
public:
    explicit LocaleScope(QLocale::Language language, QLocale::Territory territory)
    {
        QLocale::setDefault(QLocale(language, territory));
    }
    ~LocaleScope() { QLocale::setDefault(m_previous); }
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;

private:
    QLocale m_previous;
};

} // namespace builtin_test
