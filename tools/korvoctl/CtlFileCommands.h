#pragma once

#include "CtlArguments.h"

#include <QTextStream>

// The file commands of korvoctl, which need no unit: a site file deciphered to its export text
// and enciphered again, and the accounts of a users file listed without their passwords.
// Exit status as for the other commands: 0 done, 1 refused (nothing written), 2 bad arguments.
class CtlFileCommands
{
public:
    CtlFileCommands(const CtlArguments &arguments, QTextStream &in, QTextStream &out, QTextStream &err);

    int run();

private:
    int siteFile();
    int decode(const QString &source, const QString &key, const QString &target);
    int encode(const QString &source, const QString &key, const QString &target);
    int usersList();

    // The whole of a file of at most `limit` bytes; nullopt, having said why, when it cannot be read.
    std::optional<QByteArray> readFile(const QString &path, qint64 limit);
    // Replaces `path` with `bytes` whole, or leaves it as it was and says why.
    bool writeFile(const QString &path, const QByteArray &bytes);
    int refuse(const QString &why);

    const CtlArguments &m_args;
    QTextStream &m_in;
    QTextStream &m_out;
    QTextStream &m_err;
};
