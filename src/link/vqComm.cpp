/*
 * Defines the link interface's destructor out of line and maps the three class identities to new
 * link objects; any other name gives null.
 */
#include "vqComm.h"

#include "vqINETComm.h"
#include "vqSerialComm.h"
#include "vqTCPIPComm.h"

IvqLink::~IvqLink() = default;

namespace vqComm {

std::unique_ptr<IvqLink> CreateObject(const QString &classId)
{
    // Names are matched without regard to case, so "VQCOMM.VQSERIALCOMM" works too.
    if (classId.compare(QLatin1String(SerialCommClass), Qt::CaseInsensitive) == 0)
        return std::make_unique<vqSerialComm>();
    if (classId.compare(QLatin1String(TCPIPCommClass), Qt::CaseInsensitive) == 0)
        return std::make_unique<vqTCPIPComm>();
    if (classId.compare(QLatin1String(INETCommClass), Qt::CaseInsensitive) == 0)
        return std::make_unique<vqINETComm>();
    return nullptr;
}

} // namespace vqComm
