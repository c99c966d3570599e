/*
 * Turns the program's arguments into a CommandLine. Help and version win over everything else.
 * Next, each --home is lifted out with its folder, and the last one wins. Whatever is left decides
 * between the normal, debug and uninstall modes.
 */
#include "CommandLine.h"

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine result;
    if (arguments.contains(QLatin1String("-h")) || arguments.contains(QLatin1String("--help"))) {
        result.mode = Mode::Help;
        return result;
    }
    if (arguments.contains(QLatin1String("--version"))) {
        result.mode = Mode::Version;
        return result;
    }
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) != QLatin1String("--home")) {
            rest << arguments.at(i);
            continue;
        }
        // A --home at the end, or one followed by an empty argument, stops parsing with an error
        // and leaves the mode Normal.
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
            result.error = QStringLiteral("--home needs the name of a folder");
            return result;
        }
        result.home = arguments.at(++i);
    }

    // Example: {"-debug", "--home", "/x"} leaves {"-debug"}, which gives Debug. But {"-debug",
    // "-x"} joins to "-debug -x", which matches nothing, so the mode stays Normal.
    const QString line = rest.join(QLatin1Char(' ')).trimmed();
    if (line == QLatin1String("-uninstall"))
        result.mode = Mode::Uninstall;
    else if (line == QLatin1String("-debug"))
        result.mode = Mode::Debug;
    return result;
}

QString CommandLine::usage()
{
    return QStringLiteral(
        "Usage: KorvoInterface [--home DIR] [-debug | -uninstall]\n"
        "       KorvoInterface --version | --help\n"
        "Sets up, watches and controls remote-site controller units.\n"
        "  --home DIR   the program folder (data, scripts and tools hang below it)\n"
        "  -debug       show the debug window with the program's trace\n"
        "  -uninstall   choose what of the program folder to remove\n"
        "  --version    print the program's name and version\n"
        "  -h, --help   print this text\n");
}
