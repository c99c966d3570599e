#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class Clock;
class Program;

// Everything the program would show a person, as time-stamped lines for the service's journal:
// each row of the message log as it is added or rewritten, and each box and question of the
// dialogs (answered No). While the workspace loads, the dialogs' lines are held back instead:
// at that point any box means the start failed, and the first one says why.
class MonitorLog : public QObject
{
    Q_OBJECT
public:
    using LineWriter = std::function<void(const QString &line)>;

    // writer: where the finished lines go; standard error unless given.
    explicit MonitorLog(const Clock &clock, LineWriter writer = {}, QObject *parent = nullptr);

    // From now on every row of the program's message log is written.
    void follow(Program &program);
    // A box or question of the dialogs: written, or its text held while collecting.
    void dialogLine(const QString &title, const QString &text);
    void write(const QString &source, const QString &text);

    void startCollecting();
    // The lines held since startCollecting; the dialogs write again.
    QStringList stopCollecting();

private:
    const Clock &m_clock;
    LineWriter m_writer;
    bool m_collecting = false;
    QStringList m_collected;
};
