#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

// The unit's end of a pseudo-terminal. The program opens the other end (the slave device) as its
// serial port. Bytes go out paced like a real line when a speed is set for pacing.
class PtyPort : public QObject
{
    Q_OBJECT
public:
    explicit PtyPort(QObject *parent = nullptr);
    ~PtyPort() override;

    // Opens a new pseudo-terminal; after close() a new one with a new device path.
    bool open(QString *error);
    // Pulls the line out: the program's end sees the device go away.
    void close();
    bool isOpen() const { return m_master >= 0; }
    QString devicePath() const { return m_devicePath; }

    // Bytes per second = baud / 10; 0 sends everything at once.
    void setPacing(int baud);
    int pacing() const { return m_pacingBaud; }

    // The speed the other end has set on the line, 0 when it cannot be read.
    int lineBaud() const;

    // Bytes accepted but not yet handed to the line.
    qsizetype pending() const { return m_out.size(); }

public slots:
    void write(const QByteArray &bytes);

signals:
    void received(const QByteArray &bytes);

private:
    void readAvailable();
    void flush();

    int m_master = -1;
    int m_slave = -1;  // held open so the line survives the program closing its end
    QString m_devicePath;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QByteArray m_out;
    int m_pacingBaud = 0;
    QTimer m_pace;
    QElapsedTimer m_paceClock;
    qint64 m_pacedUntilNs = 0;
    double m_budget = 0;
};
