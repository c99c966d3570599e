#pragma once

#include "SerialPortInventory.h"

#include <QList>
#include <QSet>
#include <QStringList>

class IvqSerialComm;
class Program;

// One port the program offers. A port with a number is reached by it; one without (an adapter
// never chosen before) is given a number when chosen.
struct PortChoice
{
    int number = 0;
    SerialPortEntry port; // path, device and what the system tells of it
    bool present = true;  // a kept number whose device is not there now is still offered

    // "COM3  /dev/serial/by-id/usb-X-if00-port0 -> /dev/ttyUSB7  (USB Serial, Maker, A123)"
    QString label() const;
};

// The serial ports a site may use, as every port list shows them: the entries of the program's
// port map (<data>/ports/COM<n>), the numbers of the port table, and the machine's ports.
class PortList
{
public:
    explicit PortList(const Program &program, SerialPortInventory inventory = SerialPortInventory());

    // Numbered ports by number, then the others by path.
    QList<PortChoice> choices() const;
    QStringList labels() const;
    // The label of port `number` (also of one not listed, by the device it would open); "" for 0.
    QString labelOf(int number) const;
    // The number a label stands for: "COM3 ..." (or an older "Com3") is 3; a label that starts
    // with a device path gives that path the lowest free number of the port table. 0 when the
    // label names neither or no number could be given.
    int choose(const QString &label) const;
    // The number a label starts with ("COM3 ..." or "Com3"); 0 when it starts with none.
    static int numberIn(const QString &label);

    // Points a link at the program's port map and port table.
    static void useProgramPorts(IvqSerialComm &link, const Program &program);

private:
    // Numbers whose devices the table must not hand out again: map entries and present ttyS ports.
    QSet<int> reservedNumbers(const QList<PortChoice> &choices) const;

    const Program &m_program;
    SerialPortInventory m_inventory;
};
