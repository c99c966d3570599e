#pragma once

#include <QStringList>

class IvqSerialComm;

// The serial ports a site may use, as the port lists show them ("Com1", "Com2" …).
namespace PortList {

// Without scanning: Com1 to Com16. With scanning: every port from 1 to 255 that opens through
// the tester (its port map included); each is closed again at once.
QStringList PopulatePorts(bool scan, IvqSerialComm &tester);

} // namespace PortList
