#pragma once

#include <QObject>
#include <QStringList>

#include "UnitVariant.h"

class QSocketNotifier;
class SimUnit;
class UnitLine;

// The operator's side of the simulated unit: one command per line (meter readings, status
// inputs, alarms, faults, power), from standard input or from a test. "help" lists them.
class SimConsole : public QObject
{
    Q_OBJECT
public:
    SimConsole(SimUnit &unit, UnitLine &line, QObject *parent = nullptr);

    // Runs one command line and returns the reply (never empty).
    QString execute(const QString &line);

    // Reads commands from a file descriptor (standard input) as they come.
    void attach(int fd);

    static QString help();

signals:
    void output(const QString &text);
    void quitRequested();
    // The device is pulled out, or put back (a new pseudo-terminal under the same alias).
    void unplugRequested();
    void replugRequested();

private:
    void readInput();
    QString meter(const QStringList &args);
    QString statusInput(const QStringList &args);
    QString alarm(const QStringList &args);
    QString fault(const QStringList &args);
    QString wave(const QStringList &args);
    QString schedule(const QStringList &args);
    QString clearAlarms(const QStringList &args);
    QString power(const QStringList &args);
    QString modem(const QStringList &args);
    QString poke(const QStringList &args);
    QString readFault(const QStringList &args);
    QString badFloat(const QStringList &args);
    QString writes(const QStringList &args);
    static MemoryPlace::Memory memoryArg(const QString &text);
    QString code(const QStringList &args);
    QString show() const;
    int channelArg(const QString &text) const;

    SimUnit &m_unit;
    UnitLine &m_line;
    QSocketNotifier *m_notifier = nullptr;
    int m_fd = -1;
    QByteArray m_pending;
};
