#include "CtlArguments.h"

#include <QHash>
#include <QSet>

namespace {

const QSet<QString> knownCommands = {
    QStringLiteral("ping"),         QStringLiteral("version"),      QStringLiteral("eeprom-read"),
    QStringLiteral("seeprom-read"), QStringLiteral("eeprom-write"), QStringLiteral("seeprom-write"),
    QStringLiteral("send"),         QStringLiteral("identify"),     QStringLiteral("poll"),
    QStringLiteral("watch"),        QStringLiteral("relay"),        QStringLiteral("latch"),
    QStringLiteral("clock"),        QStringLiteral("special"),      QStringLiteral("hwlog"),
    QStringLiteral("errlog"),       QStringLiteral("reboot"),       QStringLiteral("baud"),
    QStringLiteral("dump-config"),  QStringLiteral("export"),       QStringLiteral("import"),
    QStringLiteral("config"),       QStringLiteral("site-file"),    QStringLiteral("users"),
    QStringLiteral("codes"),        QStringLiteral("calibrate"),    QStringLiteral("history"),
    QStringLiteral("mail"),         QStringLiteral("alarms"),       QStringLiteral("events"),
    QStringLiteral("script"),       QStringLiteral("x10"),          QStringLiteral("voice"),
    QStringLiteral("firmware"),     QStringLiteral("audit"),        QStringLiteral("ports"),
};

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
    return port != 0 || !device.isEmpty() || !host.isEmpty();
}

QString CtlArguments::usage()
{
    return QStringLiteral(
        "usage: korvoctl [--home DIR] [--via serial|modem|web] (--port N | --device PATH) [--phone NUM]\n"
        "                [--host H --http-port P] [--baud B] [--code TEXT|-] [--access L] [--timeout MS]\n"
        "                [--user NAME]\n"
        "                COMMAND [ARGS]\n"
        "line commands:  ping | version | eeprom-read ADDR LEN | seeprom-read ADDR LEN |\n"
        "                eeprom-write ADDR HEX | seeprom-write ADDR HEX | send CODE [HEX]\n"
        "site commands:  identify | poll GROUP | watch [--groups all] [--count N] |\n"
        "                relay CH raise|lower press|release|pulse MS | latch CH raise|lower open|close |\n"
        "                clock [set] | special N | hwlog FILE | errlog FILE | reboot | baud RATE |\n"
        "                dump-config FILE | export FILE [--full] [--events-only] |\n"
        "                import FILE [--full] [--events-only] | config download FILE |\n"
        "                config upload FILE [--mode changes|config|labels|all|all32|factory] |\n"
        "                config diff FILE |\n"
        "                codes set computer|telephone INDEX CODE|- [--level L] |\n"
        "                calibrate CH --sample V | --scaler V [--mode direct|linear|power|logarithmic|indirect] |\n"
        "                alarms [ack CH|all] |\n"
        "                events download FILE | events upload FILE [--changes] | events show |\n"
        "                x10 HOUSE UNIT on|off|dim|bright |\n"
        "                voice upload WORD FILE... [--factor F] | voice record WORD FILE | voice play WORD\n"
        "file commands:  site-file decode FILE --key KEY --to FILE | site-file encode FILE --key KEY --to FILE |\n"
        "                users list FILE\n"
        "history:        history --sites | history LABEL CH [--from T] [--to T] [--bucket S] [--csv]\n"
        "audit:          audit [--site L] [--user U] [--action A] [--from T] [--to T] [--csv] | audit verify\n"
        "ports:          ports  (the serial ports, one a line: COMn|- PATH [-> DEVICE] description=\"..\" ...)\n"
        "script command: script run FILE | script eval EXPR  (the site options are optional: with them\n"
        "                the site is connected first and is the script's Site1)\n"
        "firmware:       firmware flash FILE.kff [--recovery] [--keep-config] |\n"
        "                firmware encode FILE.hex --version X.Y --to FILE.kff | firmware info FILE.kff\n"
        "mail command:   mail send --server H --port P --from ADDR [--from-name N] --to A[,B] --subject S\n"
        "                [--body-file F] [--auth-user U --auth-password-file F]\n"
        "                [--tls none|starttls|starttls-required|implicit] [--ca-file PEM]");
}

QString CtlArguments::notOverWebServer(const QString &command)
{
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
    auto bounded = [&](const QString &option, const QString &text, long low, long high, int &out) {
        const auto n = number(text);
        if (!n || *n < low || *n > high) {
            error = QStringLiteral("bad value for %1: %2").arg(option, text);
            return false;
        }
        out = int(*n);
        return true;
    };
    for (; i < arguments.size(); ++i) {
        const QString arg = arguments.at(i);
        if (!arg.startsWith(QLatin1String("--"))) {
            a.command = arg;
            a.args = arguments.mid(i + 1);
            break;
        }
        if (i + 1 >= arguments.size()) {
            error = arg + QStringLiteral(" needs a value");
            return std::nullopt;
        }
        const QString v = arguments.at(++i);
        if (arg == QLatin1String("--home"))
            a.home = v;
        else if (arg == QLatin1String("--device"))
            a.device = v;
        else if (arg == QLatin1String("--code"))
            a.code = v;
        else if (arg == QLatin1String("--phone"))
            a.phone = v;
        else if (arg == QLatin1String("--host"))
            a.host = v;
        else if (arg == QLatin1String("--user"))
            a.user = v;
        else if (arg == QLatin1String("--via")) {
            if (v == QLatin1String("serial"))
                a.via = Via::Serial;
            else if (v == QLatin1String("modem"))
                a.via = Via::Modem;
            else if (v == QLatin1String("web"))
                a.via = Via::Web;
            else {
                error = QStringLiteral("--via is serial, modem or web");
                return std::nullopt;
            }
        } else if (arg == QLatin1String("--port")) {
            if (!bounded(arg, v, 1, 255, a.port))
                return std::nullopt;
        } else if (arg == QLatin1String("--http-port")) {
            if (!bounded(arg, v, 1, 65535, a.httpPort))
                return std::nullopt;
        } else if (arg == QLatin1String("--baud")) {
            if (!bounded(arg, v, 1, 4000000, a.baud))
                return std::nullopt;
        } else if (arg == QLatin1String("--access")) {
            if (!bounded(arg, v, 0, 3, a.accessLevel))
                return std::nullopt;
        } else if (arg == QLatin1String("--timeout")) {
            if (!bounded(arg, v, 1, 32767, a.timeoutMs))
                return std::nullopt;
        } else {
            error = QStringLiteral("unknown option ") + arg;
            return std::nullopt;
        }
    }

    if (!knownCommands.contains(a.command)) {
        error = a.command.isEmpty() ? QStringLiteral("no command") : QStringLiteral("unknown command ") + a.command;
        return std::nullopt;
    }
    // Files, mail, the readings history and the audit trail need no unit: whatever connection the line names is
    // not used.
    if (isFileCommand(a.command) || isMailCommand(a.command) || a.command == QLatin1String("history")
        || a.command == QLatin1String("audit") || a.command == QLatin1String("ports"))
        return a;
    // A script may run without any unit.
    if (a.command == QLatin1String("script") && !a.namesUnit())
        return a;
    if (a.command == QLatin1String("firmware") && a.args.value(0) != QLatin1String("flash"))
        return a;
    if (a.via == Via::Web) {
        if (a.host.isEmpty()) {
            error = QStringLiteral("--via web needs --host");
            return std::nullopt;
        }
        return a;
    }
    if ((a.port == 0) == a.device.isEmpty()) {
        error = QStringLiteral("give exactly one of --port and --device");
        return std::nullopt;
    }
    if (a.via == Via::Modem && a.phone.isEmpty()) {
        error = QStringLiteral("--via modem needs --phone");
        return std::nullopt;
    }
    return a;
}
