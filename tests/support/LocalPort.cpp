/*
 * Listens on a system-chosen loopback port and closes it again on return.
 */
#include "LocalPort.h"

#include <QTcpServer>

quint16 unusedLocalPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}
