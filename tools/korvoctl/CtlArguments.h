#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The command line of korvoctl:
//   korvoctl [OPTION...] COMMAND [ARGS] [OPTION...]
// The global options (--home, --port, --code, ...) may stand before or after the command; an option
// after the command that the command itself takes (such as audit's --user) is the command's.
struct CtlArguments
{
    enum class Via { Serial, Modem, Web };
    // What the line asks for: a command to run, help (of one command when `command` is set), or the version.
    enum class Request { Run, Help, Version };

    Request request = Request::Run;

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

    // nullopt with `error` set when the line is not usable; every argument is checked here, before
    // anything is opened or connected.
    static std::optional<CtlArguments> parse(const QStringList &arguments, QString &error);
    // What --help prints: the whole line, or one command's forms.
    static QString help(const QString &command = QString());
    static QString version();
    // The line after an error of the command line.
    static QString tryHelp();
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
