/*
 * These are the virtual meter rules that need no window: a text test that refuses formulas, scale
 * repair that writes back into the record, the scale text the list shows, and the error text.
 * Callers search for the ErrorMark prefix to detect failures.
 */
#include "VirtualMeterRules.h"

#include "SiteRecord.h"

namespace VirtualMeterRules {

bool refusesFunction(const QString &function)
{
    return function.contains(QStringLiteral("set"), Qt::CaseInsensitive);
}

void repairScale(SiteRecord &record, int index)
{
    auto &vm = record.VM;
    const auto i = size_t(index);
    // Equal ends count as broken too: a stored minimum of 5 and maximum of 5 become -12 and 12.
    if (vm.MinScale.at(i) < vm.MaxScale.at(i))
        return;
    vm.MinScale.at(i) = DefaultMin;
    vm.MaxScale.at(i) = DefaultMax;
}

std::pair<QString, QString> shownScale(float minimum, float maximum)
{
    if (minimum == maximum)
        return {QString::number(DefaultMin), QString::number(DefaultMax)};
    return {QString::number(minimum), QString::number(maximum)};
}

QString errorText(const QString &source, const QString &description)
{
    // The result starts with ErrorMark, so a contains() check on a result finds a failure.
    return ErrorMark + QLatin1Char('\'') + source + QStringLiteral("' caused an error: ") + description;
}

} // namespace VirtualMeterRules
