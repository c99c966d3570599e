#include "CommandLine.h"

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine result;
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) != QLatin1String("--home")) {
            rest << arguments.at(i);
            continue;
        }
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
            result.error = QStringLiteral("--home needs the name of a folder");
            return result;
        }
        result.home = arguments.at(++i);
    }

    const QString line = rest.join(QLatin1Char(' ')).trimmed();
    if (line == QLatin1String("-uninstall"))
        result.mode = Mode::Uninstall;
    else if (line == QLatin1String("-debug"))
        result.mode = Mode::Debug;
    return result;
}
