/*
 * Turns the korvo-sim command line into a SimOptions. QCommandLineParser declares every option,
 * and parse then checks the options one by one, filling fields and stopping at the first bad value
 * with a message. Options that shape the running unit are not applied here. Waveforms, schedules,
 * faults, the fault rate and the scenario are rewritten as console command lines in setupCommands,
 * for the console to run before the unit starts. Help and version also end in false, with helpOnly
 * set so the caller can tell them apart from errors.
 */
#include "SimOptions.h"

#include "BaudRate.h"
#include "UnitVariant.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// Reads an optional integer option into *out. An unset option leaves *out at its struct default
// and counts as success. A non-number, or a value outside low..high inclusive, writes the message
// and fails: --tick 5000000 against 0..3600000 gives "--tick takes a number from 0 to 3600000".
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

// Every failure returns at once, so fields set before it may already hold new values. Fields whose
// options are not given keep their defaults.
bool SimOptions::parse(const QStringList &arguments, QString *message, bool *helpOnly)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "A simulated Korvo-8 or LM6 unit on a pseudo-terminal, optionally also on TCP and with its web "
        "server. The first line printed is \"KORVO-SIM DEVICE <path>\". Commands on standard input (and "
        "as JSON lines on the --control socket) change what it measures and how it misbehaves; type "
        "\"help\" there for the list. Unit seconds are the unit's own time: --fast speeds them up, "
        "--deterministic ties them to the requests."));
    p.addHelpOption();
    p.addVersionOption();
    p.addOptions({
        {QStringLiteral("variant"), QStringLiteral("korvo (default, hardware identity 0) or lm6 (8)."), QStringLiteral("variant")},
        {QStringLiteral("expansions"), QStringLiteral("Expansion chassis fitted, 0 to 3 (korvo)."), QStringLiteral("n")},
        {QStringLiteral("fw"), QStringLiteral("Firmware version MAJOR.MINOR (default 2.05)."), QStringLiteral("version")},
        {QStringLiteral("code"), QStringLiteral("Computer access code of a level, repeatable: 0 Reader, 1 Controller, "
                                                "2 Administrator, 3 Master (default 3=40617395)."),
         QStringLiteral("LEVEL=TEXT")},
        {QStringLiteral("pcb-rev"), QStringLiteral("Circuit-board revision, 0 or 1 (default 1)."), QStringLiteral("n")},
        {QStringLiteral("state"), QStringLiteral("File that keeps both memories between runs: loaded at the start "
                                                 "(created when missing), written after every change."),
         QStringLiteral("FILE")},
        {QStringLiteral("link"), QStringLiteral("Also make PATH a symbolic link to the line's device."), QStringLiteral("path")},
        {QStringLiteral("home"), QStringLiteral("With --port: register the line as DIR/data/ports/COM<N>."), QStringLiteral("DIR")},
        {QStringLiteral("port"), QStringLiteral("With --home: the port number N, 1 to 255."), QStringLiteral("N")},
        {QStringLiteral("baud"), QStringLiteral("Pace answers like a serial line of this speed."), QStringLiteral("n")},
        {QStringLiteral("modem"), QStringLiteral("Put a dial-up modem in front of the unit.")},
        {QStringLiteral("phone"), QStringLiteral("With --modem: the only number that connects."), QStringLiteral("number")},
        {QStringLiteral("dial-ms"), QStringLiteral("With --modem: milliseconds from a dial command to CONNECT (default "
                                                   "1500)."),
         QStringLiteral("ms")},
        {QStringLiteral("tcp"), QStringLiteral("Also listen on 127.0.0.1:PORT as a serial-to-network adapter (telnet "
                                               "greeting 255 253 3, then the framed protocol); 0 picks a free port."),
         QStringLiteral("PORT")},
        {QStringLiteral("http"), QStringLiteral("Serve the unit's web pages on 127.0.0.1:PORT; 0 picks a free port."),
         QStringLiteral("PORT")},
        {QStringLiteral("web-delay"), QStringLiteral("Milliseconds the web module takes to gather a group (default "
                                                     "200; its group reads 120 meanwhile)."),
         QStringLiteral("ms")},
        {QStringLiteral("control"), QStringLiteral("Unix socket of the control channel (JSON lines)."), QStringLiteral("PATH")},
        {QStringLiteral("wave"), QStringLiteral("Waveform of a meter, repeatable: CH=walk, CH=const:V, "
                                                "CH=ramp:LOW:HIGH:SECONDS or CH=sine:LOW:HIGH:SECONDS."),
         QStringLiteral("CH=SPEC")},
        {QStringLiteral("schedule"), QStringLiteral("Status input CH switches on for ON and off for OFF unit seconds, "
                                                    "repeatable."),
         QStringLiteral("CH=ON:OFF")},
        {QStringLiteral("fault"), QStringLiteral("Misbehave on answers to command CMD (decimal) or any: KIND is a "
                                                 "status letter, drop, corrupt, split, delay[:MS], garbage, stop or "
                                                 "close; TIMES answers (default 1). Repeatable."),
         QStringLiteral("CMD=KIND[,TIMES]")},
        {QStringLiteral("fault-rate"), QStringLiteral("A harmless fault (drop, corrupt, split, delay, garbage) on this "
                                                      "percentage of all answers, drawn from --seed."),
         QStringLiteral("percent")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the meters' walks and the random faults (default 1)."), QStringLiteral("n")},
        {QStringLiteral("deterministic"), QStringLiteral("Repeatable runs: unit time does not follow the host; every "
                                                         "request lets one tick of it pass, the clock starts at "
                                                         "2026-01-01 00:00:00 and the web module is ready at once.")},
        {QStringLiteral("fast"), QStringLiteral("Unit time runs FACTOR times faster (alarm validation timer, "
                                                "waveforms, schedules); default 1."),
         QStringLiteral("FACTOR")},
        {QStringLiteral("scenario"), QStringLiteral("demo: a lively unit with moving meters and an occasional alarm "
                                                    "that clears itself."),
         QStringLiteral("name")},
        {QStringLiteral("tick"), QStringLiteral("Milliseconds between meter moves; 0 keeps meters and scheduled inputs "
                                                "still (default 1000)."),
         QStringLiteral("ms")},
        {QStringLiteral("restart-ms"), QStringLiteral("How long a restart takes (default 3000)."), QStringLiteral("ms")},
        {QStringLiteral("quiet"), QStringLiteral("Do not report what happens at the unit.")},
    });
    // Unknown options and options missing their value are reported here with Qt's own error text.
    if (!p.parse(arguments)) {
        *message = p.errorText();
        return false;
    }
    // Help and version return false like an error, but with helpOnly set so the caller can print
    // the text and end normally.
    if (p.isSet(QStringLiteral("help"))) {
        *helpOnly = true;
        *message = p.helpText();
        return false;
    }
    if (p.isSet(QStringLiteral("version"))) {
        *helpOnly = true;
        *message = QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion();
        return false;
    }
    if (!p.positionalArguments().isEmpty()) {
        *message = QStringLiteral("unexpected argument: %1").arg(p.positionalArguments().first());
        return false;
    }

    // An absent --variant reads as empty and selects korvo. toLower lets "LM6" through as well.
    const QString model = p.value(QStringLiteral("variant")).toLower();
    if (model.isEmpty() || model == QLatin1String("korvo"))
        variant = &UnitVariant::korvo();
    else if (model == QLatin1String("lm6"))
        variant = &UnitVariant::lm6();
    else {
        *message = QStringLiteral("--variant is korvo or lm6");
        return false;
    }

    // The default Master code is set before the --code values are read, so a later "--code 3=..."
    // replaces it. For a repeated level, the last value wins.
    factory.computerCodes[3] = defaultMasterCode();
    static const QRegularExpression levelCode(QStringLiteral("^([0-3])=(.*)$"));
    for (const QString &given : p.values(QStringLiteral("code"))) {
        const auto m = levelCode.match(given);
        const QString code = m.captured(2);
        // A code must have at most 16 characters and no NUL byte, the same limits accessLevel puts
        // on the codes that requests carry.
        if (!m.hasMatch() || code.size() > 16 || code.contains(QChar(0)) || code.toLatin1().size() != code.size()) {
            *message = QStringLiteral("--code takes LEVEL=TEXT: a level 0 to 3 and at most 16 characters");
            return false;
        }
        // The pattern admits only one digit from 0 to 3, so the index always names one of the four
        // levels.
        factory.computerCodes[size_t(m.captured(1).toInt())] = code;
    }
    if (p.isSet(QStringLiteral("fw"))) {
        // Up to three digits are accepted per part so that values such as 300 reach the 255 check.
        // "2.05" gives major 2 and minor 5.
        static const QRegularExpression version(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})$"));
        const auto m = version.match(p.value(QStringLiteral("fw")));
        if (!m.hasMatch() || m.captured(1).toInt() > 255 || m.captured(2).toInt() > 255) {
            *message = QStringLiteral("--fw takes MAJOR.MINOR, each 0 to 255");
            return false;
        }
        factory.firmwareMajor = m.captured(1).toInt();
        factory.firmwareMinor = m.captured(2).toInt();
    }
    // Chained with || so that the first bad option stops the chain and keeps its message. The
    // expansions limit comes from the chosen variant, so this has to follow the variant choice.
    if (!number(p, QStringLiteral("expansions"), 0, variant->maxExpansions, &factory.expansions, message)
        || !number(p, QStringLiteral("baud"), 0, 115200, &pacingBaud, message)
        || !number(p, QStringLiteral("tick"), 0, 3600000, &tickMs, message)
        || !number(p, QStringLiteral("pcb-rev"), 0, 1, &boardRevision, message)
        || !number(p, QStringLiteral("restart-ms"), 0, 600000, &line.restartMs, message)
        || !number(p, QStringLiteral("dial-ms"), 0, 600000, &line.dialMs, message)
        || !number(p, QStringLiteral("tcp"), 0, 65535, &tcpPort, message)
        || !number(p, QStringLiteral("http"), 0, 65535, &httpPort, message)
        || !number(p, QStringLiteral("web-delay"), 0, 600000, &webPrepareMs, message))
        return false;
    if (p.isSet(QStringLiteral("fast"))) {
        bool ok = false;
        fast = p.value(QStringLiteral("fast")).toDouble(&ok);
        // Written as !(fast > 0) so that a NaN, which fails every comparison, is refused too.
        // Infinity fails the upper bound.
        if (!ok || !(fast > 0) || fast > 100000) {
            *message = QStringLiteral("--fast takes a factor above 0 and at most 100000");
            return false;
        }
    }
    // The range check only bounds the speed; here it must also be one of the rates BaudRate knows.
    // 0 means no pacing.
    if (pacingBaud != 0 && !BaudRate::isKnown(pacingBaud)) {
        *message = QStringLiteral("--baud takes one of 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200");
        return false;
    }
    // The seed is read through an int, hence the 2147483647 ceiling, and is then stored as
    // quint32.
    int seedValue = 1;
    if (!number(p, QStringLiteral("seed"), 0, 2147483647, &seedValue, message))
        return false;
    seed = quint32(seedValue);

    deterministic = p.isSet(QStringLiteral("deterministic"));
    // Deterministic runs override any --web-delay, so the web module is ready at once.
    if (deterministic)
        webPrepareMs = 0;

    // Scenario commands come first in setupCommands; --wave and --schedule lines for the same
    // channel are appended after them.
    if (p.isSet(QStringLiteral("scenario"))) {
        setupCommands = scenario(p.value(QStringLiteral("scenario")));
        if (setupCommands.isEmpty()) {
            *message = QStringLiteral("--scenario knows: demo");
            return false;
        }
    }
    // Only the channel shape is checked here. The SPEC token is copied as it stands, so "--wave
    // 3=sine:8:72:150" becomes the console line "wave 3 sine:8:72:150".
    static const QRegularExpression channelSpec(QStringLiteral("^(\\d{1,2})=(\\S+)$"));
    for (const QString &name : {QStringLiteral("wave"), QStringLiteral("schedule")}) {
        for (const QString &given : p.values(name)) {
            const auto m = channelSpec.match(given);
            if (!m.hasMatch()) {
                *message = QStringLiteral("--%1 takes CH=SPEC").arg(name);
                return false;
            }
            setupCommands.append(QStringLiteral("%1 %2 %3").arg(name, m.captured(1), m.captured(2)));
        }
    }
    // "--fault 80=corrupt" becomes "fault 80 corrupt 1", and "--fault any=delay:500,3" becomes
    // "fault any delay:500 3". KIND may hold colons but no comma or space.
    static const QRegularExpression faultSpec(QStringLiteral("^(\\d{1,3}|any)=([^,\\s]+)(?:,(\\d+))?$"));
    for (const QString &given : p.values(QStringLiteral("fault"))) {
        const auto m = faultSpec.match(given);
        if (!m.hasMatch()) {
            *message = QStringLiteral("--fault takes CMD=KIND[,TIMES]");
            return false;
        }
        setupCommands.append(QStringLiteral("fault %1 %2 %3")
                                 .arg(m.captured(1), m.captured(2), m.captured(3).isEmpty() ? QStringLiteral("1") : m.captured(3)));
    }
    int faultRate = 0;
    if (!number(p, QStringLiteral("fault-rate"), 0, 100, &faultRate, message))
        return false;
    // A rate of 0 adds nothing. Rate 5 with the default seed adds "fault random 5 1", so random
    // faults repeat with the seed.
    if (faultRate > 0)
        setupCommands.append(QStringLiteral("fault random %1 %2").arg(faultRate).arg(seed));

    line.modem = p.isSet(QStringLiteral("modem"));
    // An absent --phone leaves answeringNumber empty.
    line.answeringNumber = p.value(QStringLiteral("phone")).toLatin1();
    stateFile = p.value(QStringLiteral("state"));
    controlPath = p.value(QStringLiteral("control"));
    linkPath = p.value(QStringLiteral("link"));
    const bool home = p.isSet(QStringLiteral("home"));
    int port = 0;
    // --home and --port must both be given or both be absent; number is called only when they
    // agree. An empty message therefore means they did not match, since number writes one for a
    // bad port.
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
        // "--home /tmp/h --port 3" gives the link path /tmp/h/data/ports/COM3.
        linkPath = p.value(QStringLiteral("home")) + QStringLiteral("/data/ports/COM") + QString::number(port);
    }
    quiet = p.isSet(QStringLiteral("quiet"));
    return true;
}

// Only "demo" is known. The empty list for any other name is how parse spots an unknown scenario.
QStringList SimOptions::scenario(const QString &name)
{
    if (name != QLatin1String("demo"))
        return {};
    // Channel 3 dips below its low warning limit for longer than the validation time once per
    // cycle and comes back, so an alarm arises and clears itself; the others just move.
    return {
        QStringLiteral("wave 1 sine:30:70:60"),
        QStringLiteral("wave 2 ramp:25:75:90"),
        QStringLiteral("wave 3 sine:8:72:150"),
        QStringLiteral("wave 4 walk"),
        QStringLiteral("wave 5 sine:40:60:20"),
        QStringLiteral("wave 6 const:50"),
        QStringLiteral("schedule 1 20:40"),
        QStringLiteral("schedule 2 5:5"),
        QStringLiteral("schedule 4 60:30"),
    };
}
