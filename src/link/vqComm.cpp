#include "vqComm.h"

#include "vqSerialComm.h"

IvqLink::~IvqLink() = default;

namespace vqComm {

std::unique_ptr<IvqLink> CreateObject(const QString &classId)
{
    if (classId.compare(QLatin1String(SerialCommClass), Qt::CaseInsensitive) == 0)
        return std::make_unique<vqSerialComm>();
    return nullptr;
}

} // namespace vqComm
