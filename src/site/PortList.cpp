#include "PortList.h"

#include "IvqSerialComm.h"
#include "modWait.h"

#include <QCoreApplication>

namespace PortList {

QStringList PopulatePorts(bool scan, IvqSerialComm &tester)
{
    QStringList ports;
    if (!scan) {
        for (int n = 1; n <= 16; ++n)
            ports << QStringLiteral("Com%1").arg(n);
        return ports;
    }
    const modWait::NestedWait counted;
    for (qint16 n = 1; n <= 255; ++n) {
        tester.setPortNum(n); // closes whatever the tester had open
        tester.vqcConnect();
        if (tester.isConnected())
            ports << QStringLiteral("Com%1").arg(n);
        tester.setPortNum(n); // setting the number closes the port again
        QCoreApplication::processEvents();
    }
    return ports;
}

} // namespace PortList
