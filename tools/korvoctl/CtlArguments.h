#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The command line of korvoctl:
//   korvoctl [--home DIR] (--port N | --device PATH) [--baud B] [--code TEXT] [--timeout MS] COMMAND [ARGS]
struct CtlArguments
{
    QString home;
    int port = 0;
    QString device;
    int baud = 38400;
    QString code;
    int timeoutMs = -1;
    QString command;
    QStringList args;

    // Empty error text when the line is usable.
    static std::optional<CtlArguments> parse(const QStringList &arguments, QString &error);
    static QString usage();

    // Decimal, or hexadecimal with a 0x prefix.
    static std::optional<long> number(const QString &text);
    static std::optional<QByteArray> hexBytes(const QString &text);
};
