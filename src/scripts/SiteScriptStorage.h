#pragma once

#include "vbs/Value.h"

#include <QObject>

#include <array>

class Site;

// The values a site's scripts keep between runs: five of each type. They live as long as the
// site and are not saved.
class SiteScriptStorage : public QObject
{
    Q_OBJECT
public:
    static constexpr int Slots = 5;
    enum class Kind { Boolean, Byte, Integer, Long, Float, Double, String, Date };

    // The site's storage, made on first use and owned by the site.
    static SiteScriptStorage &of(Site &site);

    // The stored value; an index outside 0..4 raises "Subscript out of range".
    korvo::vbs::Value get(Kind kind, int index) const;
    // Stores value converted to the slot's type (a conversion error is raised and stores nothing).
    void set(Kind kind, int index, const korvo::vbs::Value &value);

private:
    explicit SiteScriptStorage(QObject *parent) : QObject(parent) {}
    static void checkIndex(int index);

    std::array<bool, Slots> m_boolean{};
    std::array<quint8, Slots> m_byte{};
    std::array<qint16, Slots> m_integer{};
    std::array<qint32, Slots> m_long{};
    std::array<float, Slots> m_float{};
    std::array<double, Slots> m_double{};
    std::array<QString, Slots> m_string;
    std::array<korvo::vbs::Value, Slots> m_date;
};
