#include "Value.h"

#include "DateFormatting.h"
#include "DateParsing.h"
#include "HostObject.h"
#include "ScriptException.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <limits>

namespace korvo::vbs {

// Holds one array's contents, owned jointly by every Value that copied it. upper has one upper
// bound per dimension (the lower bound is always 0). items is flat with the first index fastest,
// and fixed marks arrays that refuse ReDim.
struct ArrayData
{
    std::vector<int> upper;
    std::vector<Value> items;
    bool fixed = false;
};

namespace {

// Gives each error number its language description; any unlisted number gets the generic one, so
// raise(5) throws number 5, "Invalid procedure call or argument".
[[noreturn]] void raise(int number)
{
    switch (number) {
    case 6: throw ScriptException(6, QStringLiteral("Overflow"));
    case 9: throw ScriptException(9, QStringLiteral("Subscript out of range"));
    case 13: throw ScriptException(13, QStringLiteral("Type mismatch"));
    case 94: throw ScriptException(94, QStringLiteral("Invalid use of Null"));
    case 424: throw ScriptException(424, QStringLiteral("Object required"));
    default: throw ScriptException(number, QStringLiteral("Invalid procedure call or argument"));
    }
}

// Day 0 of every date serial, built once on first use.
const QDateTime &epoch()
{
    static const QDateTime e(QDate(1899, 12, 30), QTime(0, 0));
    return e;
}

// Rounds half to even, as the language's integer conversions do.
double roundEven(double d)
{
    // In the default rounding mode nearbyint rounds ties to even: 2.5 gives 2, 3.5 gives 4.
    return std::nearbyint(d);
}

// As printf's %G: fixed notation unless the exponent is below -4 or needs more digits than shown.
QString formatSignificant(double d, int digits)
{
    // -0.0 also compares equal to 0 and prints "0".
    if (d == 0)
        return QStringLiteral("0");
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buf[64];
    // digits - 1 decimals after one leading digit give exactly digits significant digits. The
    // exponent is read after rounding, so 9.9999999999999999 with 15 digits becomes
    // 1.00000000000000E+01.
    std::snprintf(buf, sizeof buf, "%.*E", digits - 1, d);
    // buf: [-]D.DDDDE[+-]XX
    QString s = QString::fromLatin1(buf);
    const qsizetype e = s.indexOf(QLatin1Char('E'));
    const int exponent = s.mid(e + 1).toInt();
    QString mantissa = s.left(e);
    const bool negative = mantissa.startsWith(QLatin1Char('-'));
    if (negative)
        mantissa.remove(0, 1);
    QString digitsOnly = mantissa;
    digitsOnly.remove(QLatin1Char('.'));
    // Trailing zeros are dropped, but at least one digit stays, so the value keeps a mantissa.
    while (digitsOnly.size() > 1 && digitsOnly.endsWith(QLatin1Char('0')))
        digitsOnly.chop(1);
    const QString point = QLocale().decimalPoint();
    QString out;
    // Scientific form: 1e21 with 15 digits gives digitsOnly "1" and exponent 21, so "1E+21"; the
    // exponent is padded to at least two digits.
    if (exponent >= digits || exponent < -4) {
        out = digitsOnly.left(1);
        if (digitsOnly.size() > 1)
            out += point + digitsOnly.mid(1);
        out += QStringLiteral("E") + QLatin1Char(exponent < 0 ? '-' : '+')
            + QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
    } else if (exponent < 0) {
        // Fractions below 1: 0.00015 has exponent -4 and digitsOnly "15", giving "0" + point +
        // "000" + "15".
        out = QLatin1Char('0') + point + QString(-exponent - 1, QLatin1Char('0')) + digitsOnly;
    } else if (digitsOnly.size() <= exponent + 1) {
        // Whole numbers whose digits run out before the point: 1200 has digitsOnly "12" and
        // exponent 3, so two zeros are appended.
        out = digitsOnly + QString(exponent + 1 - digitsOnly.size(), QLatin1Char('0'));
    } else {
        // 12.5 has digitsOnly "125" and exponent 1: the first two digits, the point, then "5".
        out = digitsOnly.left(exponent + 1) + point + digitsOnly.mid(exponent + 1);
    }
    return negative ? QLatin1Char('-') + out : out;
}

bool isBlank(QChar c)
{
    // Only space and tab count as surrounding blanks for parseNumber.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

Value::Value() = default;

Value Value::null()
{
    Value v;
    v.m_type = Type::Null;
    return v;
}

Value Value::byte(quint8 b)
{
    Value v;
    v.m_type = Type::Byte;
    v.m_n.by = b;
    return v;
}

Value Value::single(float f)
{
    Value v;
    v.m_type = Type::Single;
    v.m_n.f = f;
    return v;
}

Value Value::date(const QDateTime &local)
{
    return dateSerial(toSerial(local));
}

Value Value::dateSerial(double days)
{
    Value v;
    v.m_type = Type::Date;
    v.m_n.d = days;
    return v;
}

Value Value::missing()
{
    Value v;
    v.m_type = Type::Error;
    return v;
}

Value Value::currency(qint64 tenThousandths)
{
    Value v;
    v.m_type = Type::Currency;
    v.m_n.cy = tenThousandths;
    return v;
}

Value Value::string(const QString &s)
{
    Value v;
    v.m_type = Type::String;
    v.m_s = s;
    return v;
}

Value Value::object(std::shared_ptr<HostObject> object)
{
    Value v;
    v.m_type = Type::Object;
    v.m_ref = std::move(object);
    return v;
}

Value Value::nothing()
{
    return object(nullptr);
}

bool Value::isNothing() const { return m_type == Type::Object && !m_ref; }

int Value::varType() const
{
    // The Array tag is 8192; adding 12 (Variant) gives the 8204 that VarType reports.
    return m_type == Type::Array ? int(Type::Array) + 12 : int(m_type);
}

bool Value::isNumeric() const
{
    switch (m_type) {
    case Type::Boolean: case Type::Byte: case Type::Integer: case Type::Long:
    case Type::Single: case Type::Double: case Type::Currency:
        return true;
    default:
        return false;
    }
}

qint64 Value::currencyValue() const { return m_n.cy; }
double Value::dateValue() const { return m_n.d; }
const QString &Value::stringRef() const { return m_s; }

void Value::appendString(const QString &text)
{
    // Checked before appending, so the string is left unchanged when error 14 is thrown.
    if (m_s.size() + text.size() > MaxStringLength)
        throw ScriptException(14, QStringLiteral("Out of string space"));
    m_s.append(text);
}

double Value::toDouble() const
{
    switch (m_type) {
    case Type::Empty: return 0;
    case Type::Null: raise(94);
    case Type::String: {
        double d;
        // A string that is not a number is a type mismatch. An oversized one parses as infinity
        // and becomes overflow 6.
        if (!parseNumber(m_s, d))
            raise(13);
        if (!std::isfinite(d))
            raise(6);
        return d;
    }
    case Type::Object: case Type::Array: case Type::Error: raise(13);
    // Numeric, Boolean (-1 or 0) and Date values take their stored number unchanged.
    default: return number();
    }
}

qint32 Value::toLong() const
{
    switch (m_type) {
    // The small integer types are returned directly. Everything else is rounded half to even, so
    // "2.5" gives 2, and the negated range test also raises 6 for NaN.
    case Type::Boolean: return m_n.b ? -1 : 0;
    case Type::Byte: return m_n.by;
    case Type::Integer: return m_n.i;
    case Type::Long: return m_n.l;
    default: break;
    }
    const double r = roundEven(toDouble());
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        raise(6);
    return qint32(r);
}

qint16 Value::toInteger() const
{
    // A Long is range-checked by its exact value; other types are rounded first, so 32767.5 rounds
    // to 32768 and overflows.
    const double r = m_type == Type::Long ? m_n.l : roundEven(toDouble());
    if (!(r >= -32768.0 && r <= 32767.0))
        raise(6);
    return qint16(r);
}

quint8 Value::toByte() const
{
    // 254.5 rounds to 254, but 255.5 rounds to 256 and raises 6.
    const double r = roundEven(toDouble());
    if (!(r >= 0 && r <= 255.0))
        raise(6);
    return quint8(r);
}

float Value::toSingle() const
{
    const double d = toDouble();
    // Only finite magnitudes above the largest float raise 6; anything else is narrowed directly.
    if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
        raise(6);
    return float(d);
}

qint64 Value::toCurrency() const
{
    if (m_type == Type::Currency)
        return m_n.cy;
    // The value is scaled to ten-thousandths and rounded: 1.23456 becomes 12345.6, then 12346. The
    // bound is about 2^63, so the cast fits.
    const double d = std::nearbyint(toDouble() * 10000.0);
    if (!(d > -9.2233720368547758e18 && d < 9.2233720368547758e18))
        raise(6);
    return qint64(d);
}

bool Value::toBool() const
{
    switch (m_type) {
    case Type::Empty: return false;
    case Type::Null: raise(94);
    case Type::Boolean: return m_n.b;
    case Type::String: {
        // After trimming, "true" and "false" in any case are accepted. Any other text must parse
        // as a number, and nonzero gives true.
        const QString t = m_s.trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        double d;
        if (!parseNumber(m_s, d))
            raise(13);
        return d != 0;
    }
    case Type::Object: case Type::Array: case Type::Error: raise(13);
    default: return number() != 0;
    }
}

QString Value::toString() const
{
    switch (m_type) {
    // Empty prints as an empty string.
    case Type::Empty: return QString();
    case Type::Null: raise(94);
    case Type::Boolean: return m_n.b ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Byte: return QString::number(m_n.by);
    case Type::Integer: return QString::number(m_n.i);
    case Type::Long: return QString::number(m_n.l);
    case Type::Single: return formatSingle(m_n.f);
    case Type::Double: return formatDouble(m_n.d);
    case Type::Currency: return formatCurrency(m_n.cy);
    case Type::Date: return formatDate(m_n.d);
    case Type::String: return m_s;
    default: raise(13);
    }
}

double Value::toDateSerial() const
{
    switch (m_type) {
    case Type::Date: return m_n.d;
    case Type::String: {
        double days;
        // A string is tried as a date first and then as a plain number; the number path skips the
        // range check below.
        if (parseDate(m_s, days))
            return days;
        double d;
        if (parseNumber(m_s, d))
            return d;
        raise(13);
    }
    default: {
        const double d = toDouble();
        // The language's dates run from year 100 to 9999.
        if (!(d >= -657434.0 && d < 2958466.0))
            raise(6);
        return d;
    }
    }
}

QDateTime Value::toDateTime() const
{
    return fromSerial(toDateSerial());
}

std::shared_ptr<HostObject> Value::toObject() const
{
    if (m_type != Type::Object)
        raise(424);
    // The cast is sound because an Object Value only ever stores a HostObject in m_ref. Nothing
    // yields a null pointer.
    return std::static_pointer_cast<HostObject>(m_ref);
}

// --- Arrays ------------------------------------------------------------------------------------

Value Value::array(const std::vector<Value> &elements)
{
    Value v;
    v.m_type = Type::Array;
    auto data = std::make_shared<ArrayData>();
    // An empty element list gives an upper bound of -1, an array with no elements.
    data->upper = {int(elements.size()) - 1};
    data->items = elements;
    v.m_ref = std::move(data);
    return v;
}

Value Value::array(const QList<Value> &elements)
{
    return array(std::vector<Value>(elements.begin(), elements.end()));
}

Value Value::array(const std::vector<int> &upperBounds)
{
    Value v;
    v.m_type = Type::Array;
    auto data = std::make_shared<ArrayData>();
    data->upper = upperBounds;
    // The count is multiplied as a double so that large bounds cannot overflow int. Bounds {2,3}
    // give 3 × 4 = 12 items, and any bound of -1 gives zero items.
    double count = upperBounds.empty() ? 0 : 1;
    for (int u : upperBounds) {
        if (u < -1)
            raise(9);
        count *= double(u) + 1;
    }
    // A size no script needs; refusing it keeps a typo from eating the program's memory.
    if (count > 4.0 * 1024 * 1024)
        throw ScriptException(7, QStringLiteral("Out of memory"));
    // New items are default-constructed Values, so every element starts Empty.
    data->items.resize(size_t(count));
    v.m_ref = std::move(data);
    return v;
}

int Value::dimensions() const
{
    return m_type == Type::Array ? int(arrayData().upper.size()) : 0;
}

int Value::lowerBound(int dim) const
{
    if (dim < 0 || dim >= dimensions())
        raise(9);
    // Once the dimension is valid, the lower bound is always 0.
    return 0;
}

int Value::upperBound(int dim) const
{
    if (dim < 0 || dim >= dimensions())
        raise(9);
    return arrayData().upper[size_t(dim)];
}

namespace {
// Computes a column-major offset in which each stride is the product of the earlier dimensions'
// sizes. With bounds {2,3} and indexes {1,2}: 1×1 + 2×3 = 7.
size_t flatIndex(const ArrayData &a, const std::vector<int> &indexes)
{
    if (indexes.empty() || indexes.size() != a.upper.size())
        raise(9);
    size_t flat = 0;
    size_t stride = 1;
    for (size_t i = 0; i < indexes.size(); ++i) {
        if (indexes[i] < 0 || indexes[i] > a.upper[i])
            raise(9);
        flat += size_t(indexes[i]) * stride;
        stride *= size_t(a.upper[i]) + 1;
    }
    return flat;
}
} // namespace

Value Value::element(const std::vector<int> &indexes) const
{
    if (m_type != Type::Array)
        raise(13);
    // Reading returns a copy of the element and leaves the shared data untouched.
    return arrayData().items[flatIndex(arrayData(), indexes)];
}

void Value::setElement(const std::vector<int> &indexes, const Value &value)
{
    elementRef(indexes) = value;
}

Value &Value::elementRef(const std::vector<int> &indexes)
{
    if (m_type != Type::Array)
        raise(13);
    // The index is validated before detaching, so a bad index raises 9 without copying the array.
    const size_t flat = flatIndex(arrayData(), indexes);
    // Unsharing before handing out a reference keeps the write from appearing in other Values that
    // copied this array.
    detachArray();
    return arrayData().items[flat];
}

const std::vector<Value> &Value::elements() const
{
    static const std::vector<Value> none;
    return m_type == Type::Array ? arrayData().items : none;
}

bool Value::isFixedArray() const
{
    return m_type == Type::Array && arrayData().fixed;
}

void Value::setFixedArray(bool fixed)
{
    // The fixed flag lives in the shared data, so changing it unshares first; other copies keep
    // their own flag.
    if (m_type != Type::Array || arrayData().fixed == fixed)
        return;
    detachArray();
    arrayData().fixed = fixed;
}

void Value::detachArray()
{
    // Only an array shared with another Value is copied. Element Values are copied, and any arrays
    // nested inside them stay shared at their own level.
    if (m_ref.use_count() > 1)
        m_ref = std::make_shared<ArrayData>(arrayData());
}

void Value::redimPreserve(const std::vector<int> &upperBounds)
{
    // Preserving on something that is not yet an array simply creates a new one.
    if (m_type != Type::Array) {
        *this = array(upperBounds);
        return;
    }
    if (upperBounds.size() != arrayData().upper.size())
        raise(9);
    // Every dimension except the last must keep its bound, or error 9 is raised.
    for (size_t i = 0; i + 1 < upperBounds.size(); ++i)
        if (upperBounds[i] != arrayData().upper[i])
            raise(9);
    Value grown = array(upperBounds);
    // With the first index fastest, changing only the last bound keeps the old elements as a
    // prefix. Going from {2,4} (15 items) to {2,2} (9 items) keeps the first 9, and the result is
    // not marked fixed.
    const size_t keep = std::min(grown.arrayData().items.size(), arrayData().items.size());
    std::copy(arrayData().items.begin(), arrayData().items.begin() + qsizetype(keep), grown.arrayData().items.begin());
    *this = grown;
}

// --- Printing and reading ----------------------------------------------------------------------

QString Value::formatDouble(double d)
{
    return formatSignificant(d, 15);
}

QString Value::formatSingle(float f)
{
    return formatSignificant(double(f), 7);
}

QString Value::formatCurrency(qint64 c)
{
    const bool negative = c < 0;
    // Taking the magnitude in unsigned arithmetic covers even the smallest qint64.
    const quint64 a = negative ? quint64(0) - quint64(c) : quint64(c);
    QString s = QString::number(a / 10000);
    quint64 frac = a % 10000;
    if (frac) {
        // The fraction is padded to four digits and then stripped of trailing zeros: 12500 gives
        // "1" and "2500", printed as "1.25".
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += QLocale().decimalPoint() + f;
    }
    return negative ? QLatin1Char('-') + s : s;
}

QString Value::formatDate(double days)
{
    return dates::formatDate(days, dates::NamedFormat::GeneralDate, QLocale());
}

bool Value::parseNumber(const QString &text, double &result)
{
    qsizetype i = 0, n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    while (n > i && isBlank(text[n - 1]))
        --n;
    // Text that is empty or all blanks is not a number.
    if (i >= n)
        return false;
    // &H and &O take hex or octal up to 0xFFFFFFFF. Values up to 0xFFFF read as 16-bit signed,
    // larger ones as 32-bit signed, so &HFFFF is -1, &H10000 is 65536, and &HFFFFFFFF is -1.
    if (text[i] == QLatin1Char('&') && i + 1 < n) {
        const QChar kind = text[i + 1].toUpper();
        int base = kind == QLatin1Char('H') ? 16 : kind == QLatin1Char('O') ? 8 : 0;
        if (!base)
            return false;
        bool ok = false;
        const qint64 v = text.mid(i + 2, n - i - 2).toLongLong(&ok, base);
        if (!ok || v < 0 || v > 0xFFFFFFFFLL)
            return false;
        result = v <= 0xFFFF ? double(qint16(quint16(v))) : double(qint32(quint32(v)));
        return true;
    }
    // Both the locale's separator and '.' are accepted. The text is rebuilt in ASCII with '.', and
    // only ASCII digits count.
    const QChar point = QLocale().decimalPoint().at(0);
    QByteArray ascii;
    ascii.reserve(n - i);
    bool digits = false;
    qsizetype j = i;
    if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
        ascii += char(text[j++].unicode());
    for (; j < n && text[j].isDigit() && text[j].unicode() < 128; ++j, digits = true)
        ascii += char(text[j].unicode());
    if (j < n && (text[j] == point || text[j] == QLatin1Char('.'))) {
        ascii += '.';
        for (++j; j < n && text[j].isDigit() && text[j].unicode() < 128; ++j, digits = true)
            ascii += char(text[j].unicode());
    }
    if (!digits)
        return false;
    if (j < n && (text[j] == QLatin1Char('e') || text[j] == QLatin1Char('E') || text[j] == QLatin1Char('d')
                  || text[j] == QLatin1Char('D'))) {
        ascii += 'e';
        ++j;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ascii += char(text[j++].unicode());
        bool expDigits = false;
        for (; j < n && text[j].isDigit() && text[j].unicode() < 128; ++j, expDigits = true)
            ascii += char(text[j].unicode());
        if (!expDigits)
            return false;
    }
    // Any leftover character means the whole text is not a number.
    if (j != n)
        return false;
    bool ok = false;
    result = ascii.toDouble(&ok);
    if (!ok) {
        // The text is a number by its form, so only its size failed: beyond a Double's range
        // it is infinite (an overflow for the caller), below it zero.
        const qsizetype e = ascii.indexOf('e');
        const bool tiny = e >= 0 && e + 1 < ascii.size() && ascii[e + 1] == '-';
        result = tiny ? 0.0 : (ascii.startsWith('-') ? -HUGE_VAL : HUGE_VAL);
    }
    return true;
}

bool Value::parseDate(const QString &text, double &days)
{
    // Formats are read with the program locale, and parts missing from the text are taken relative
    // to today's date.
    const std::optional<double> serial = dates::parseDateTime(text, QLocale(), QDate::currentDate());
    if (!serial)
        return false;
    days = *serial;
    return true;
}

double Value::toSerial(const QDateTime &local)
{
    const qint64 dayCount = epoch().date().daysTo(local.date());
    // For example, 1899-12-29 06:00 gives a day count of -1 and a fraction of 0.25, so -1.25.
    const double fraction = local.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction still counts forward from the day's start.
    return dayCount >= 0 ? double(dayCount) + fraction : double(dayCount) - fraction;
}

QDateTime Value::fromSerial(double days)
{
    // The inverse of toSerial: the whole part gives the day and the fraction's magnitude gives the
    // time, so -1.25 gives 1899-12-29 06:00. A fraction that rounds up to a full day moves the
    // date one day in the serial's direction.
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    qint64 ms = qint64(std::llround(fraction * 86400000.0));
    QDate date = epoch().date().addDays(qint64(whole));
    if (ms >= 86400000) {
        ms -= 86400000;
        date = date.addDays(days >= 0 ? 1 : -1);
    }
    // Seconds are what scripts see; rounding to them keeps 15:45 from printing as 15:44:59.
    ms = (ms + 500) / 1000 * 1000;
    // Rounding to seconds can reach midnight from 23:59:59.5 onward; that is held at 23:59:59
    // instead of moving to the next day.
    if (ms >= 86400000)
        ms = 86399000;
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace korvo::vbs
