/*
 * Lists the serial ports a site can pick and maps picked labels back to port numbers. Numbers come
 * from three sources in order of precedence: the port map folder's COM<n> entries, the
 * options-file port table, and ttyS devices numbered implicitly. Devices the system inventory
 * reports but no number covers are listed after the numbered ones. choose() reads a number out of
 * a label, or has the port table give an unnumbered path a number that avoids the reserved ones.
 */
#include "PortList.h"

#include "IvqSerialComm.h"
#include "PortTable.h"
#include "Program.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>

namespace {

// /dev/ttyS<k> is port k+1 without any entry.
int serialNumberOf(const QString &device)
{
    static const QRegularExpression ttyS(QStringLiteral("^/dev/ttyS([0-9]{1,3})$"));
    const QRegularExpressionMatch match = ttyS.match(device);
    // /dev/ttyS0 gives 1 and /dev/ttyS3 gives 4; a number past PortTable::MaxPort, or any other
    // device name, gives 0.
    const int number = match.hasMatch() ? match.captured(1).toInt() + 1 : 0;
    return number <= PortTable::MaxPort ? number : 0;
}

// The map's entries: COM<n> files or links of the port map folder.
QMap<int, QString> portMapEntries(const QString &directory)
{
    // Only COM1 up to COM999 match, with no leading zero, and the range check then trims to
    // MaxPort. A link is listed by its target and any other entry by its own path.
    static const QRegularExpression portFile(QStringLiteral("^COM([1-9][0-9]{0,2})$"));
    QMap<int, QString> entries;
    for (const QFileInfo &entry :
         QDir(directory).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = portFile.match(entry.fileName());
        const int number = match.hasMatch() ? match.captured(1).toInt() : 0;
        if (number >= 1 && number <= PortTable::MaxPort)
            entries.insert(number, entry.isSymLink() ? entry.symLinkTarget() : entry.absoluteFilePath());
    }
    return entries;
}

} // namespace

QString PortChoice::label() const
{
    // For example "COM3  /dev/serial/x -> /dev/ttyUSB0  (desc, maker)  - not connected"; the arrow
    // appears only when the resolved device differs from the path.
    QString text = number > 0 ? QStringLiteral("COM%1  ").arg(number) : QString();
    text += port.path;
    if (!port.device.isEmpty() && port.device != port.path)
        text += QStringLiteral(" -> ") + port.device;
    QStringList known;
    for (const QString &part : {port.description, port.manufacturer, port.serialNumber}) {
        if (!part.trimmed().isEmpty())
            known << part.trimmed();
    }
    if (!known.isEmpty())
        text += QStringLiteral("  (") + known.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!present)
        text += QStringLiteral("  - not connected");
    return text;
}

PortList::PortList(const Program &program, SerialPortInventory inventory)
    : m_program(program), m_inventory(std::move(inventory))
{}

QList<PortChoice> PortList::choices() const
{
    QMap<int, PortChoice> numbered;
    // The first path kept for a number stays, which is why the map is walked before the table.
    const auto keep = [&numbered](int number, const QString &path) {
        if (numbered.contains(number))
            return;
        PortChoice choice;
        choice.number = number;
        choice.port.path = path;
        choice.port.device = SerialPortInventory::resolved(path);
        choice.present = QFileInfo::exists(path);
        numbered.insert(number, choice);
    };
    // The port map wins over the table for a number, as it does when the port opens.
    const QMap<int, QString> mapped = portMapEntries(m_program.portMapDirectory());
    for (auto it = mapped.cbegin(); it != mapped.cend(); ++it)
        keep(it.key(), it.value());
    const QMap<int, QString> table = PortTable(m_program.optionsFile()).entries();
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        keep(it.key(), it.value());

    QList<PortChoice> others;
    for (const SerialPortEntry &port : m_inventory.ports()) {
        // Inventory ports are matched to numbered choices by resolved device, so a map link and
        // its target device show as one entry.
        auto known = std::find_if(numbered.begin(), numbered.end(),
                                  [&port](const PortChoice &choice) { return choice.port.device == port.device; });
        if (known != numbered.end()) {
            // What the system tells of the device; the kept path stays the one the number opens.
            known->port.description = port.description;
            known->port.manufacturer = port.manufacturer;
            known->port.serialNumber = port.serialNumber;
            continue;
        }
        const int implicit = serialNumberOf(port.device);
        PortChoice choice;
        choice.port = port;
        // A ttyS device takes its implicit number only when neither the map nor the table already
        // uses it; otherwise it joins the unnumbered rest.
        if (implicit > 0 && !numbered.contains(implicit)) {
            choice.number = implicit;
            numbered.insert(implicit, choice);
        } else {
            others << choice;
        }
    }
    // Numbered choices come in ascending number order, followed by the others in inventory order.
    return numbered.values() + others;
}

QStringList PortList::labels() const
{
    QStringList labels;
    for (const PortChoice &choice : choices())
        labels << choice.label();
    return labels;
}

QString PortList::labelOf(int number) const
{
    if (number <= 0)
        return {};
    for (const PortChoice &choice : choices()) {
        if (choice.number == number)
            return choice.label();
    }
    // A number that no source lists is shown as its implicit ttyS device, e.g. 5 as /dev/ttyS4,
    // marked not connected when that file is absent.
    PortChoice unlisted;
    unlisted.number = number;
    unlisted.port.path = unlisted.port.device = QStringLiteral("/dev/ttyS%1").arg(number - 1);
    unlisted.present = QFileInfo::exists(unlisted.port.path);
    return unlisted.label();
}

int PortList::numberIn(const QString &label)
{
    // The \b makes "COM3  /dev/…" give 3, while "COM12x" gives 0; numbers past MaxPort also give
    // 0.
    static const QRegularExpression numbered(QStringLiteral("^COM([0-9]{1,3})\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = numbered.match(label.trimmed());
    const int number = match.hasMatch() ? match.captured(1).toInt() : 0;
    return number <= PortTable::MaxPort ? number : 0;
}

int PortList::choose(const QString &label) const
{
    const QString text = label.trimmed();
    if (const int number = numberIn(text))
        return number;
    if (!text.startsWith(QLatin1Char('/')))
        return 0;
    // An unnumbered label starts with its path, so the text up to the first blank is the path, and
    // anything after it (arrow, description) is dropped.
    const QString path = text.section(QLatin1Char(' '), 0, 0);
    return PortTable(m_program.optionsFile()).assign(path, reservedNumbers(choices()));
}

QSet<int> PortList::reservedNumbers(const QList<PortChoice> &choices) const
{
    QSet<int> reserved;
    const QMap<int, QString> mapped = portMapEntries(m_program.portMapDirectory());
    for (auto it = mapped.cbegin(); it != mapped.cend(); ++it)
        reserved.insert(it.key());
    for (const PortChoice &choice : choices) {
        // A choice is reserved when its number is the one its ttyS device implies, as well as
        // every number the port map uses.
        if (serialNumberOf(choice.port.device) == choice.number && choice.number > 0)
            reserved.insert(choice.number);
    }
    return reserved;
}

void PortList::useProgramPorts(IvqSerialComm &link, const Program &program)
{
    link.setPortMapDirectory(program.portMapDirectory());
    // The lambda holds the options file's name and reads a fresh PortTable on every lookup, so
    // table changes made after this call are seen.
    link.setPortTable(
        [optionsFile = program.optionsFile()](qint16 number) { return PortTable(optionsFile).device(number); });
}
