/*
 * Holds a site's script values in fixed arrays, five per type, reached through of(), which finds
 * or makes the one instance parented to the site. get and set both check the index first and then
 * pick the array by kind. set converts the value to the slot's type and checks the range of bytes
 * and singles before storing, so a refused value leaves the slot unchanged.
 */
#include "SiteScriptStorage.h"

#include "Site.h"
#include "vbs/ScriptException.h"

#include <cmath>

using korvo::vbs::ScriptException;
using korvo::vbs::Value;

SiteScriptStorage &SiteScriptStorage::of(Site &site)
{
    // Only direct children are searched, so storage held by one of the site's child objects is not
    // taken for the site's own.
    if (auto *storage = site.findChild<SiteScriptStorage *>(QString(), Qt::FindDirectChildrenOnly))
        return *storage;
    // Parented to the site, so the site deletes it; the next call finds this instance instead of
    // making another.
    return *new SiteScriptStorage(&site);
}

void SiteScriptStorage::checkIndex(int index)
{
    if (index < 0 || index >= Slots)
        throw ScriptException(9, QStringLiteral("Subscript out of range"));
}

Value SiteScriptStorage::get(Kind kind, int index) const
{
    checkIndex(index);
    const auto i = size_t(index);
    switch (kind) {
    case Kind::Boolean: return Value::boolean(m_boolean[i]);
    case Kind::Byte: return Value::byte(m_byte[i]);
    case Kind::Integer: return Value::integer(m_integer[i]);
    case Kind::Long: return Value::longValue(m_long[i]);
    case Kind::Float: return Value::single(m_float[i]);
    case Kind::Double: return Value::real(m_double[i]);
    case Kind::String: return Value::string(m_string[i]);
    case Kind::Date: return m_date[i];
    }
    return {};
}

void SiteScriptStorage::set(Kind kind, int index, const Value &value)
{
    checkIndex(index);
    const auto i = size_t(index);
    switch (kind) {
    case Kind::Boolean: m_boolean[i] = value.toBool(); break;
    case Kind::Byte: {
        const qint32 v = value.toLong();
        // e.g. 256 or -1 raises Overflow and stores nothing; 0 and 255 are stored as they are.
        if (v < 0 || v > 255)
            throw ScriptException(6, QStringLiteral("Overflow"));
        m_byte[i] = quint8(v);
        break;
    }
    case Kind::Integer: m_integer[i] = value.toInteger(); break;
    case Kind::Long: m_long[i] = value.toLong(); break;
    case Kind::Float: {
        const double v = value.toDouble();
        // A finite double beyond the largest single raises Overflow, e.g. 1e39; infinities and NaN
        // pass this test and are stored.
        if (std::isfinite(v) && std::abs(v) > 3.402823466e38)
            throw ScriptException(6, QStringLiteral("Overflow"));
        m_float[i] = float(v);
        break;
    }
    case Kind::Double: m_double[i] = value.toDouble(); break;
    case Kind::String: m_string[i] = value.toString(); break;
    case Kind::Date: m_date[i] = Value::date(value.toDateTime()); break;
    }
}
