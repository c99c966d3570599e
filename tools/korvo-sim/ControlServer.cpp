/*
 * Accepts local-socket connections, reads newline-ended JSON requests from each, and turns each
 * request into one console command line that SimConsole runs, wrapping its text in a JSON reply.
 * The request "dump" instead answers with StateDump's view of the unit and line. Replies go back
 * on the same socket in request order, one line each. The console, unit and line are held by
 * reference and must outlive the server.
 */
#include "ControlServer.h"

#include "SimConsole.h"
#include "StateDump.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

QByteArray reply(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray refusal(const QString &error)
{
    return reply({{QStringLiteral("ok"), false}, {QStringLiteral("reply"), QStringLiteral("error: ") + error}});
}

} // namespace

ControlServer::ControlServer(SimConsole &console, SimUnit &unit, UnitLine &line, QObject *parent)
    : QObject(parent)
    , m_console(console)
    , m_unit(unit)
    , m_line(line)
    , m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, &ControlServer::accept);
}

ControlServer::~ControlServer()
{
    m_server->close();
}

bool ControlServer::listen(const QString &path, QString *error)
{
    // Removing the path first lets listen succeed where an earlier run left its socket file
    // behind.
    QLocalServer::removeServer(path);
    // UserAccessOption limits the socket to the user who started the simulator.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        *error = QStringLiteral("cannot listen on %1: %2").arg(path, m_server->errorString());
        return false;
    }
    return true;
}

void ControlServer::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Each socket deletes itself once its client goes, so the raw pointer captured below stays
        // valid for as long as readyRead can fire.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
    }
}

void ControlServer::readFrom(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        // canReadLine says a newline is buffered, but the cap can stop the read short of it; a
        // result without the newline is a line over MaxLine.
        const QByteArray line = socket->readLine(MaxLine + 1);
        if (!line.endsWith('\n')) {
            socket->write(refusal(QStringLiteral("request line too long")) + '\n');
            socket->disconnectFromServer();
            return;
        }
        // Blank lines get no reply at all.
        if (!line.trimmed().isEmpty())
            socket->write(execute(line.trimmed()) + '\n');
    }
    // A partial line already past MaxLine with no newline yet is refused now, rather than being
    // buffered without bound.
    if (socket->bytesAvailable() > MaxLine) {
        socket->write(refusal(QStringLiteral("request line too long")) + '\n');
        socket->disconnectFromServer();
    }
}

QByteArray ControlServer::execute(const QByteArray &line)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    // A parse error reports Qt's message; valid JSON that is not an object, such as an array, gets
    // the generic refusal instead.
    if (!document.isObject())
        return refusal(parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                    : QStringLiteral("a request is a JSON object"));
    const QJsonObject request = document.object();
    const QString command = request.value(QStringLiteral("cmd")).toString();
    // Arguments are joined to the command with spaces, so a space inside cmd would shift every
    // word the console sees.
    if (command.isEmpty() || command.contains(QLatin1Char(' ')))
        return refusal(QStringLiteral("\"cmd\" names a command"));
    if (command == QLatin1String("dump"))
        return reply({{QStringLiteral("ok"), true}, {QStringLiteral("state"), StateDump::toJson(m_unit, m_line)}});

    QStringList words{command};
    for (const QJsonValue &arg : request.value(QStringLiteral("args")).toArray()) {
        // Numbers and booleans become their text, so [3, 95.5] gives the line "meter 3 95.5".
        // Null, empty strings, arrays and objects are refused.
        const QString word = arg.isString() ? arg.toString() : arg.toVariant().toString();
        if (word.isEmpty() || arg.isArray() || arg.isObject())
            return refusal(QStringLiteral("\"args\" holds numbers and texts"));
        words.append(word);
    }
    const QString text = m_console.execute(words.join(QLatin1Char(' ')));
    // ok follows the text: any reply starting with "error" counts as a failure.
    return reply({{QStringLiteral("ok"), !text.startsWith(QLatin1String("error"))}, {QStringLiteral("reply"), text}});
}
