#pragma once

#include <QString>

struct SiteRecord;

// The rules of a site's ten virtual meters that need no window.
namespace VirtualMeterRules {

inline constexpr int Count = 10;
inline constexpr float DefaultMin = -12;
inline constexpr float DefaultMax = 12;
inline const QString SetRefused = QStringLiteral("SET commands are not allowed in virtual meter functions.");

// A formula may only read: any text holding "set" (in any case) is refused, even inside a longer
// name such as Offset, since the check cannot tell them apart.
bool refusesFunction(const QString &function);

// The scale a definition's dial gets: a minimum that is not below the maximum becomes -12 to 12,
// and so does the stored definition.
void repairScale(SiteRecord &record, int index);

// What the list shows for the scale: equal ends read as -12 and 12.
std::pair<QString, QString> shownScale(float minimum, float maximum);

// The text of a formula's value, or of its failure, as a virtual meter's test reports it.
inline const QString ErrorMark = QStringLiteral("VMERROR");
QString errorText(const QString &source, const QString &description);

} // namespace VirtualMeterRules
