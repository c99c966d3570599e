#pragma once

#include <QObject>

class QLocalServer;
class QLocalSocket;
class SimConsole;
class SimUnit;
class UnitLine;

// The control channel for tests and trainers: a Unix socket that takes one JSON object per line,
// {"cmd": "meter", "args": [3, 95.5]}, runs it as the console command of the same name and
// answers one JSON line, {"ok": true, "reply": "ok"}. {"cmd": "dump"} answers with the whole
// state under "state".
class ControlServer : public QObject
{
    Q_OBJECT
public:
    // A request line longer than this is refused and the connection closed.
    static constexpr int MaxLine = 65536;

    ControlServer(SimConsole &console, SimUnit &unit, UnitLine &line, QObject *parent = nullptr);
    ~ControlServer() override;

    // Replaces a stale socket file left by an earlier run.
    bool listen(const QString &path, QString *error);

    // One request line in, one reply line out (without the line end).
    QByteArray execute(const QByteArray &line);

private:
    void accept();
    void readFrom(QLocalSocket *socket);

    SimConsole &m_console;
    SimUnit &m_unit;
    UnitLine &m_line;
    QLocalServer *m_server;
};
