/*
 * Parses and checks korvoctl's command line before anything is opened. Global options fill
 * CtlArguments fields, options a command owns are collected for CtlGrammar::check, and the first
 * non-option word is the command. After the loop, help and version requests return early.
 * Otherwise the command and its arguments are checked against the grammar, and the connection
 * options are checked last, only when the command needs a unit. The help and version texts, the
 * reasons a command cannot run over the web server, and the number and hex parsing used by the
 * commands also live here.
 */
#include "CtlArguments.h"

#include "CtlGrammar.h"
#include "Program.h"

#include <QHash>
#include <QSet>

namespace {

// Commands that only exchange frames on the line; the others connect the site first.
const QSet<QString> lineCommands = {QStringLiteral("ping"),         QStringLiteral("version"),
                                    QStringLiteral("eeprom-read"),  QStringLiteral("seeprom-read"),
                                    QStringLiteral("eeprom-write"), QStringLiteral("seeprom-write"),
                                    QStringLiteral("send")};

} // namespace

bool CtlArguments::isFileCommand(const QString &command)
{
    return command == QLatin1String("site-file") || command == QLatin1String("users");
}

bool CtlArguments::isMailCommand(const QString &command)
{
    return command == QLatin1String("mail");
}

bool CtlArguments::namesUnit() const
{
    // Port 0 means unset, since --port accepts only 1 to 255.
    return port != 0 || !device.isEmpty() || !host.isEmpty();
}

QString CtlArguments::help(const QString &command)
{
    // A named command gets only its own forms from the grammar.
    if (!command.isEmpty())
        return CtlGrammar::commandHelp(command);
    return QStringLiteral(
               "Usage: korvoctl [OPTION...] COMMAND [ARGS]\n"
               "A command-line client of Korvo-8 and LM6 units, built on the program's own link and site code.\n"
               "\n"
               "Options (before or after the command):\n"
               "  --home DIR             the program folder (default: the folder of korvoctl where it can\n"
               "                         be written, else ~/.local/share/KorvoController)\n"
               "  --via serial|modem|web how the unit is reached (default: serial)\n"
               "  --port N               serial port number N (1 to 255)\n"
               "  --device PATH          the serial device itself, such as /dev/ttyUSB0\n"
               "  --phone NUM            the number a modem dials (with --via modem)\n"
               "  --host H               the unit's web server (with --via web)\n"
               "  --http-port P          its port (default: 80)\n"
               "  --baud B               the serial speed (default: 38400)\n"
               "  --code TEXT|-          the unit's access code; - reads it from standard input\n"
               "                         (without --code: the environment variable KORVO_CODE)\n"
               "  --access L             the code's level: 0 Reader, 1 Controller, 2 Administrator,\n"
               "                         3 Super Administrator (default)\n"
               "  --timeout MS           the time an answer may take\n"
               "  --user NAME            who the audit trail names (default: this account)\n"
               "  -h, --help             this help; 'korvoctl COMMAND --help' for one command\n"
               "  --version              the version of korvoctl\n"
               "\n"
               "Commands:\n")
           + CtlGrammar::commandsHelp()
           + QStringLiteral("\n\nExit status: 0 done, 1 refused or failed (the reason on standard error), 2 a wrong "
                            "command line.");
}

QString CtlArguments::version()
{
    return QStringLiteral("korvoctl ") + Program::versionNumber();
}

QString CtlArguments::tryHelp()
{
    return QStringLiteral("Try 'korvoctl --help'.");
}

QString CtlArguments::notOverWebServer(const QString &command)
{
    // Framed line commands are refused first, all with one shared reason.
    if (lineCommands.contains(command))
        return QStringLiteral("the web server takes no framed requests");
    static const QHash<QString, QString> reasons = {
        {QStringLiteral("identify"), QStringLiteral("the web server does not report the firmware, hardware and board")},
        {QStringLiteral("clock"), QStringLiteral("the web server neither reports nor sets the unit's clock")},
        {QStringLiteral("special"), QStringLiteral("the web server does not read special channels")},
        {QStringLiteral("hwlog"), QStringLiteral("the web server does not serve the unit's logs")},
        {QStringLiteral("errlog"), QStringLiteral("the web server does not serve the unit's logs")},
        {QStringLiteral("reboot"), QStringLiteral("the web server cannot reboot the unit")},
        {QStringLiteral("baud"), QStringLiteral("the web link has no serial speed")},
        {QStringLiteral("alarms"), QStringLiteral("the web server does not serve the saved alarm stack")},
        {QStringLiteral("x10"), QStringLiteral("the web server does not switch X10 units")},
    };
    // Commands with a reason of their own come next. Then poll, watch, relay, latch, script, the
    // file commands and mail pass with an empty string. Every other command is refused as one that
    // touches the unit's memory.
    if (const auto reason = reasons.constFind(command); reason != reasons.constEnd())
        return *reason;
    static const QSet<QString> overWeb = {QStringLiteral("poll"), QStringLiteral("watch"), QStringLiteral("relay"),
                                          QStringLiteral("latch"), QStringLiteral("script")};
    if (overWeb.contains(command) || isFileCommand(command) || isMailCommand(command))
        return QString();
    return QStringLiteral("the web server neither reads nor writes the unit's memory");
}

std::optional<long> CtlArguments::number(const QString &text)
{
    bool ok = false;
    // A 0x or 0X prefix switches the rest to base 16: "0x1F" and "31" both give 31. A bare "0x"
    // leaves an empty string, which fails and gives nullopt, as does a value outside the range of
    // long.
    const long value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toLong(&ok, 16)
                                                                                   : text.toLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QByteArray> CtlArguments::hexBytes(const QString &text)
{
    // An odd length is refused so that no half byte is left over; an empty string passes and gives
    // an empty array.
    if (text.size() % 2 != 0)
        return std::nullopt;
    for (QChar c : text) {
        if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c))
            return std::nullopt;
    }
    return QByteArray::fromHex(text.toLatin1());
}

namespace {

// A global option's value into `a`; false with `error` set when it is not one.
bool takeGlobal(CtlArguments &a, const QString &option, const QString &v, QString &error)
{
    // Parsed with number, so hexadecimal is accepted too, against an inclusive range: --access 0x2
    // stores 2, while --access 4 sets the error and returns false.
    auto bounded = [&](long low, long high, int &out) {
        const auto n = CtlArguments::number(v);
        if (!n || *n < low || *n > high) {
            error = QStringLiteral("%1 must be a number from %2 to %3, not '%4'").arg(option).arg(low).arg(high).arg(v);
            return false;
        }
        out = int(*n);
        return true;
    };
    // Text options are stored as given, without checks; a repeated option overwrites the earlier
    // value.
    if (option == QLatin1String("--home"))
        a.home = v;
    else if (option == QLatin1String("--device"))
        a.device = v;
    else if (option == QLatin1String("--code"))
        a.code = v;
    else if (option == QLatin1String("--phone"))
        a.phone = v;
    else if (option == QLatin1String("--host"))
        a.host = v;
    else if (option == QLatin1String("--user"))
        a.user = v;
    else if (option == QLatin1String("--via")) {
        // Matching is exact and case-sensitive, so "Serial" is refused.
        static const QHash<QString, CtlArguments::Via> vias = {{QStringLiteral("serial"), CtlArguments::Via::Serial},
                                                               {QStringLiteral("modem"), CtlArguments::Via::Modem},
                                                               {QStringLiteral("web"), CtlArguments::Via::Web}};
        if (!vias.contains(v)) {
            error = QStringLiteral("--via is serial, modem or web, not '%1'").arg(v);
            return false;
        }
        a.via = vias.value(v);
    } else if (option == QLatin1String("--port"))
        return bounded(1, 255, a.port);
    else if (option == QLatin1String("--http-port"))
        return bounded(1, 65535, a.httpPort);
    else if (option == QLatin1String("--baud"))
        return bounded(1, 4000000, a.baud);
    else if (option == QLatin1String("--access"))
        return bounded(0, 3, a.accessLevel);
    else if (option == QLatin1String("--timeout"))
        return bounded(1, 32767, a.timeoutMs);
    // Each option in isGlobalOption's set has a branch above, so reaching here means a text option
    // or --via was stored.
    return true;
}

bool isGlobalOption(const QString &option)
{
    static const QSet<QString> globals = {
        QStringLiteral("--home"), QStringLiteral("--device"), QStringLiteral("--code"),      QStringLiteral("--phone"),
        QStringLiteral("--host"), QStringLiteral("--user"),   QStringLiteral("--via"),       QStringLiteral("--port"),
        QStringLiteral("--baud"), QStringLiteral("--access"), QStringLiteral("--http-port"), QStringLiteral("--timeout"),
    };
    return globals.contains(option);
}

// Whether the unit named by the line is needed at all for this command.
bool needsUnit(const CtlArguments &a)
{
    // Files, mail, the readings history, the audit trail and the machine's ports need no unit: whatever connection the line names
    // is not used. A script may run without a unit, and firmware files are made and read without one.
    if (CtlArguments::isFileCommand(a.command) || CtlArguments::isMailCommand(a.command)
        || a.command == QLatin1String("history") || a.command == QLatin1String("audit")
        || a.command == QLatin1String("ports"))
        return false;
    // A script needs a unit only when the line names a port, device or host; otherwise the
    // connection options are not checked.
    if (a.command == QLatin1String("script") && !a.namesUnit())
        return false;
    // firmware needs a unit only in its flash form; any other first argument, or none, does not.
    return a.command != QLatin1String("firmware") || a.args.value(0) == QLatin1String("flash");
}

QString unitProblem(const CtlArguments &a)
{
    // Over the web only --host is required; --port, --device and --phone are not checked.
    if (a.via == CtlArguments::Via::Web)
        return a.host.isEmpty() ? QStringLiteral("--via web needs --host") : QString();
    // Setting both or neither of --port and --device gives the same error.
    if ((a.port == 0) == a.device.isEmpty())
        return QStringLiteral("give exactly one of --port and --device");
    if (a.via == CtlArguments::Via::Modem && a.phone.isEmpty())
        return QStringLiteral("--via modem needs --phone");
    return QString();
}

} // namespace

std::optional<CtlArguments> CtlArguments::parse(const QStringList &arguments, QString &error)
{
    CtlArguments a;
    QStringList positionals;
    CtlGrammar::Options commandOptions;
    bool optionsEnded = false;
    // A single pass over the words, so options may come before or after the command; after `--`,
    // every word is positional.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString arg = arguments.at(i);
        // A lone "-" counts as a word, so it can stand as a positional argument.
        const bool looksLikeOption = !optionsEnded && arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-");
        if (!looksLikeOption) {
            // `help` as the first word asks for help on the next word, or general help when there
            // is none; the rest of the line is not read.
            if (a.command.isEmpty() && !optionsEnded && arg == QLatin1String("help")) {
                a.request = Request::Help;
                a.command = arguments.value(i + 1);
                break;
            }
            if (a.command.isEmpty())
                a.command = arg;
            else
                positionals << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            a.request = Request::Help;
            break;
        }
        QString option = arg;
        std::optional<QString> attached;
        // The value is split off only when "=" comes after the third character: "--baud=9600"
        // gives --baud and 9600, while "-x=1" stays whole and then fails as an unknown option.
        if (const qsizetype eq = arg.indexOf(QLatin1Char('=')); eq > 2) {
            option = arg.left(eq);
            attached = arg.mid(eq + 1);
        }
        // After the command, an option the grammar assigns to the command is the command's, even
        // when a global option has the same name, such as --user.
        const bool commandsOwn = !a.command.isEmpty() && CtlGrammar::ownsOption(a.command, option);
        // --version counts only when the command does not own it and no value is attached; parsing
        // goes on after it.
        if (!commandsOwn && option == QLatin1String("--version") && !attached) {
            a.request = Request::Version;
            continue;
        }
        if (!commandsOwn && !isGlobalOption(option)) {
            // The error names the command only once it is a known command.
            error = a.command.isEmpty() || !CtlGrammar::isCommand(a.command)
                        ? QStringLiteral("unknown option '%1'").arg(option)
                        : QStringLiteral("%1: unknown option '%2'").arg(a.command, option);
            return std::nullopt;
        }
        // Global options always take a value; for a command's own options, the grammar decides.
        const bool takesValue = !commandsOwn || CtlGrammar::optionTakesValue(a.command, option);
        QString value;
        if (takesValue) {
            if (!attached && i + 1 >= arguments.size()) {
                error = QStringLiteral("%1 needs a value").arg(option);
                return std::nullopt;
            }
            // The next word becomes the value even when it starts with a dash.
            value = attached ? *attached : arguments.at(++i);
        } else if (attached) {
            error = QStringLiteral("%1 takes no value").arg(option);
            return std::nullopt;
        }
        if (commandsOwn)
            commandOptions.append({option, value});
        else if (!takeGlobal(a, option, value, error))
            return std::nullopt;
    }

    // Help and version skip every later check, except that help for an unknown command is an
    // error.
    if (a.request != Request::Run) {
        if (a.request == Request::Help && !a.command.isEmpty() && !CtlGrammar::isCommand(a.command)) {
            error = QStringLiteral("unknown command '%1'").arg(a.command);
            return std::nullopt;
        }
        return a;
    }
    if (a.command.isEmpty()) {
        error = QStringLiteral("no command");
        return std::nullopt;
    }
    if (!CtlGrammar::isCommand(a.command)) {
        error = QStringLiteral("unknown command '%1'").arg(a.command);
        return std::nullopt;
    }
    // On success the grammar's checked arguments, not the raw positionals, become args.
    const CtlGrammar::Checked checked = CtlGrammar::check(a.command, positionals, commandOptions);
    if (!checked.error.isEmpty()) {
        error = checked.error;
        return std::nullopt;
    }
    a.args = checked.arguments;
    // Connection options are checked last, and only for commands that use the unit.
    if (needsUnit(a)) {
        error = unitProblem(a);
        if (!error.isEmpty())
            return std::nullopt;
    }
    return a;
}
