#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The command line of korvoctl:
//   korvoctl [--home DIR] [--via serial|modem|web] (--port N | --device PATH) [--phone NUM]
//            [--host H --http-port P] [--baud B] [--code TEXT] [--access L] [--timeout MS] [--user NAME]
//            COMMAND [ARGS]
struct CtlArguments
{
    enum class Via { Serial, Modem, Web };

    QString home;
    Via via = Via::Serial;
    int port = 0;
    QString device;
    QString phone;
    QString host;
    int httpPort = 80;
    int baud = 38400;
    QString code;
    int accessLevel = 3; // the level the code belongs to: 0 Reader ... 3 Super Administrator
    int timeoutMs = -1;
    // Who the audit trail names for what this run does; empty: the user the process runs as.
    QString user;
    QString command;
    QStringList args;

    // nullopt with `error` set when the line is not usable.
    static std::optional<CtlArguments> parse(const QStringList &arguments, QString &error);
    static QString usage();
    // Commands on files alone, run without a unit or a connection.
    static bool isFileCommand(const QString &command);
    // Sending a message through the program's mailer, without a unit either.
    static bool isMailCommand(const QString &command);
    // Whether the line names a unit to connect to (a port, a device or a web host).
    bool namesUnit() const;
    // Why a command cannot run over the unit's web server; empty when it can.
    static QString notOverWebServer(const QString &command);

    // Decimal, or hexadecimal with a 0x prefix.
    static std::optional<long> number(const QString &text);
    static std::optional<QByteArray> hexBytes(const QString &text);
};
