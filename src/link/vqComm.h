#pragma once

#include "IvqLink.h"
#include "vqCommExport.h"

#include <QString>
#include <memory>

// The link library's factory: link objects are created by class identity, e.g.
// "vqComm.vqSerialComm", and used through their interfaces.
namespace vqComm {

inline constexpr const char *SerialCommClass = "vqComm.vqSerialComm";
inline constexpr const char *TCPIPCommClass = "vqComm.vqTCPIPComm";
inline constexpr const char *INETCommClass = "vqComm.vqINETComm";

// Null for a class identity the library does not know.
VQCOMM_EXPORT std::unique_ptr<IvqLink> CreateObject(const QString &classId);

template<typename Interface>
std::unique_ptr<Interface> Create(const QString &classId)
{
    std::unique_ptr<IvqLink> object = CreateObject(classId);
    if (auto *typed = dynamic_cast<Interface *>(object.get())) {
        object.release();
        return std::unique_ptr<Interface>(typed);
    }
    return nullptr;
}

} // namespace vqComm
