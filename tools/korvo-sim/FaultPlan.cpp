#include "FaultPlan.h"

void FaultPlan::add(int command, Fault fault, int times)
{
    if (times > 0)
        m_pending.append({command, fault, times});
}

std::optional<FaultPlan::Fault> FaultPlan::take(quint8 command)
{
    for (int i = 0; i < m_pending.size(); ++i) {
        Pending &p = m_pending[i];
        if (p.command != AnyCommand && p.command != command)
            continue;
        const Fault fault = p.fault;
        if (--p.remaining == 0)
            m_pending.removeAt(i);
        return fault;
    }
    return std::nullopt;
}
