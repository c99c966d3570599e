#include "SimOptions.h"

#include "BaudRate.h"
#include "UnitVariant.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

bool number(const QCommandLineParser &p, const QString &name, int low, int high, int *out, QString *message)
{
    if (!p.isSet(name))
        return true;
    bool ok = false;
    const int value = p.value(name).toInt(&ok);
    if (!ok || value < low || value > high) {
        *message = QStringLiteral("--%1 takes a number from %2 to %3").arg(name).arg(low).arg(high);
        return false;
    }
    *out = value;
    return true;
}

} // namespace

bool SimOptions::parse(const QStringList &arguments, QString *message, bool *helpOnly)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "A simulated Korvo-8 or LM6 unit on a pseudo-terminal. Commands on standard input change what "
        "it measures; type \"help\" there for the list."));
    p.addHelpOption();
    p.addOptions({
        {QStringLiteral("variant"), QStringLiteral("korvo (default, hardware identity 0) or lm6 (8)."), QStringLiteral("variant")},
        {QStringLiteral("expansions"), QStringLiteral("Expansion chassis fitted, 0 to 3 (korvo)."), QStringLiteral("n")},
        {QStringLiteral("fw"), QStringLiteral("Firmware version MAJOR.MINOR (default 2.05)."), QStringLiteral("version")},
        {QStringLiteral("code"), QStringLiteral("Computer access code of a level, repeatable: 0 Reader, 1 Controller, "
                                                "2 Administrator, 3 Master (default 3=40617395)."),
         QStringLiteral("LEVEL=TEXT")},
        {QStringLiteral("pcb-rev"), QStringLiteral("Circuit-board revision, 0 or 1 (default 1)."), QStringLiteral("n")},
        {QStringLiteral("memory"), QStringLiteral("Folder that keeps the unit's memories between runs."), QStringLiteral("dir")},
        {QStringLiteral("link"), QStringLiteral("Also make PATH a symbolic link to the line's device."), QStringLiteral("path")},
        {QStringLiteral("home"), QStringLiteral("With --port: register the line as DIR/data/ports/COM<N>."), QStringLiteral("DIR")},
        {QStringLiteral("port"), QStringLiteral("With --home: the port number N, 1 to 255."), QStringLiteral("N")},
        {QStringLiteral("baud"), QStringLiteral("Pace answers like a serial line of this speed."), QStringLiteral("n")},
        {QStringLiteral("modem"), QStringLiteral("Put a dial-up modem in front of the unit.")},
        {QStringLiteral("phone"), QStringLiteral("With --modem: the only number that connects."), QStringLiteral("number")},
        {QStringLiteral("board-revision"), QStringLiteral("Circuit-board revision, 0 to 255 (default 1)."), QStringLiteral("n")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the meters' wandering."), QStringLiteral("n")},
        {QStringLiteral("tick"), QStringLiteral("Milliseconds between meter moves; 0 keeps them still."), QStringLiteral("ms")},
        {QStringLiteral("restart-ms"), QStringLiteral("How long a restart takes (default 3000)."), QStringLiteral("ms")},
        {QStringLiteral("quiet"), QStringLiteral("Do not report what happens at the unit.")},
    });
    if (!p.parse(arguments)) {
        *message = p.errorText();
        return false;
    }
    if (p.isSet(QStringLiteral("help"))) {
        *helpOnly = true;
        *message = p.helpText();
        return false;
    }
    if (!p.positionalArguments().isEmpty()) {
        *message = QStringLiteral("unexpected argument: %1").arg(p.positionalArguments().first());
        return false;
    }

    const QString model = p.value(QStringLiteral("variant")).toLower();
    if (model.isEmpty() || model == QLatin1String("korvo"))
        variant = &UnitVariant::korvo();
    else if (model == QLatin1String("lm6"))
        variant = &UnitVariant::lm6();
    else {
        *message = QStringLiteral("--variant is korvo or lm6");
        return false;
    }

    factory.computerCodes[3] = defaultMasterCode();
    static const QRegularExpression levelCode(QStringLiteral("^([0-3])=(.*)$"));
    for (const QString &given : p.values(QStringLiteral("code"))) {
        const auto m = levelCode.match(given);
        const QString code = m.captured(2);
        if (!m.hasMatch() || code.size() > 16 || code.contains(QChar(0)) || code.toLatin1().size() != code.size()) {
            *message = QStringLiteral("--code takes LEVEL=TEXT: a level 0 to 3 and at most 16 characters");
            return false;
        }
        factory.computerCodes[size_t(m.captured(1).toInt())] = code;
    }
    if (p.isSet(QStringLiteral("fw"))) {
        static const QRegularExpression version(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})$"));
        const auto m = version.match(p.value(QStringLiteral("fw")));
        if (!m.hasMatch() || m.captured(1).toInt() > 255 || m.captured(2).toInt() > 255) {
            *message = QStringLiteral("--fw takes MAJOR.MINOR, each 0 to 255");
            return false;
        }
        factory.firmwareMajor = m.captured(1).toInt();
        factory.firmwareMinor = m.captured(2).toInt();
    }
    if (!number(p, QStringLiteral("expansions"), 0, variant->maxExpansions, &factory.expansions, message)
        || !number(p, QStringLiteral("baud"), 0, 115200, &pacingBaud, message)
        || !number(p, QStringLiteral("tick"), 0, 3600000, &tickMs, message)
        || !number(p, QStringLiteral("pcb-rev"), 0, 1, &boardRevision, message)
        || !number(p, QStringLiteral("restart-ms"), 0, 600000, &line.restartMs, message))
        return false;
    if (pacingBaud != 0 && !BaudRate::isKnown(pacingBaud)) {
        *message = QStringLiteral("--baud takes one of 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200");
        return false;
    }
    int seedValue = 1;
    if (!number(p, QStringLiteral("seed"), 0, 2147483647, &seedValue, message))
        return false;
    seed = quint32(seedValue);

    line.modem = p.isSet(QStringLiteral("modem"));
    line.answeringNumber = p.value(QStringLiteral("phone")).toLatin1();
    memoryFolder = p.value(QStringLiteral("memory"));
    linkPath = p.value(QStringLiteral("link"));
    const bool home = p.isSet(QStringLiteral("home"));
    int port = 0;
    if (home != p.isSet(QStringLiteral("port")) || !number(p, QStringLiteral("port"), 1, 255, &port, message)) {
        if (message->isEmpty())
            *message = QStringLiteral("--home and --port go together");
        return false;
    }
    if (home) {
        if (!linkPath.isEmpty()) {
            *message = QStringLiteral("give either --link or --home with --port");
            return false;
        }
        linkPath = p.value(QStringLiteral("home")) + QStringLiteral("/data/ports/COM") + QString::number(port);
    }
    quiet = p.isSet(QStringLiteral("quiet"));
    return true;
}
