#include "CtlArguments.h"

#include <QSet>

namespace {
const QSet<QString> commandsWithArgs = {QStringLiteral("ping"),         QStringLiteral("version"),
                                        QStringLiteral("eeprom-read"),  QStringLiteral("seeprom-read"),
                                        QStringLiteral("eeprom-write"), QStringLiteral("seeprom-write"),
                                        QStringLiteral("send")};
}

QString CtlArguments::usage()
{
    return QStringLiteral(
        "usage: korvoctl [--home DIR] (--port N | --device PATH) [--baud B] [--code TEXT] [--timeout MS] COMMAND [ARGS]\n"
        "commands: ping | version | eeprom-read ADDR LEN | seeprom-read ADDR LEN |\n"
        "          eeprom-write ADDR HEX | seeprom-write ADDR HEX | send CODE [HEX]");
}

std::optional<long> CtlArguments::number(const QString &text)
{
    bool ok = false;
    const long value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toLong(&ok, 16)
                                                                                   : text.toLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QByteArray> CtlArguments::hexBytes(const QString &text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    for (QChar c : text) {
        if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c))
            return std::nullopt;
    }
    return QByteArray::fromHex(text.toLatin1());
}

std::optional<CtlArguments> CtlArguments::parse(const QStringList &arguments, QString &error)
{
    CtlArguments a;
    int i = 0;
    auto value = [&](const QString &option) -> std::optional<QString> {
        if (i + 1 >= arguments.size()) {
            error = option + QStringLiteral(" needs a value");
            return std::nullopt;
        }
        return arguments.at(++i);
    };
    for (; i < arguments.size(); ++i) {
        const QString arg = arguments.at(i);
        if (!arg.startsWith(QLatin1String("--"))) {
            a.command = arg;
            a.args = arguments.mid(i + 1);
            break;
        }
        const auto v = value(arg);
        if (!v)
            return std::nullopt;
        if (arg == QLatin1String("--home")) {
            a.home = *v;
        } else if (arg == QLatin1String("--device")) {
            a.device = *v;
        } else if (arg == QLatin1String("--code")) {
            a.code = *v;
        } else if (arg == QLatin1String("--port") || arg == QLatin1String("--baud") || arg == QLatin1String("--timeout")) {
            const auto n = number(*v);
            if (!n || *n < 1 || (arg == QLatin1String("--port") && *n > 255)
                || (arg == QLatin1String("--timeout") && *n > 32767)) {
                error = QStringLiteral("bad value for ") + arg + QStringLiteral(": ") + *v;
                return std::nullopt;
            }
            (arg == QLatin1String("--port") ? a.port : arg == QLatin1String("--baud") ? a.baud : a.timeoutMs) = int(*n);
        } else {
            error = QStringLiteral("unknown option ") + arg;
            return std::nullopt;
        }
    }
    if (a.command.isEmpty() || !commandsWithArgs.contains(a.command)) {
        error = a.command.isEmpty() ? QStringLiteral("no command") : QStringLiteral("unknown command ") + a.command;
        return std::nullopt;
    }
    if ((a.port == 0) == a.device.isEmpty()) {
        error = QStringLiteral("give exactly one of --port and --device");
        return std::nullopt;
    }
    return a;
}
