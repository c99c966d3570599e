#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into a Qt signal, so that a program run from a terminal or by the
// service manager ends through the event loop and cleans up after itself.
class StopSignals : public QObject
{
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

signals:
    void stopRequested();

private:
    static void handler(int);
    static int s_fds[2];
    QSocketNotifier *m_notifier = nullptr;
};
