#pragma once

#include "ShutdownParticipant.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class IvqSerialComm;
class Program;

// One site's conversation with its unit: every request goes through cmdKorvo, one at a time,
// framed with the access code of the requesting user's level.
class Site : public QObject, public ShutdownParticipant
{
    Q_OBJECT
public:
    // Connection types.
    static constexpr int ConnSerial = 0;
    static constexpr int ConnModem = 1;
    static constexpr int ConnTCPIP = 2;
    static constexpr int ConnWebServer = 3;

    // A unit that keeps answering "too few parameter bytes" to a serial-EEPROM read is asked
    // again this many times before the user decides whether to go on.
    static constexpr int SEEPROMReadShortAnswerRetries = 16;
    static constexpr int SEEPROMReadChecksumAttempts = 4;
    static constexpr int SEEPROMWriteAttempts = 4;
    static constexpr int SEEPROMWritePauseMs = 50;

    Site(Program &program, int siteIndex, QObject *parent = nullptr);
    ~Site() override;

    int SiteIndex() const { return m_siteIndex; }
    void setSiteIndex(int index) { m_siteIndex = index; }
    QString siteLabel() const;

    int connectionType() const { return m_connType; }
    void setConnectionType(int type) { m_connType = type; }
    // The access level used for this site's requests (255 while nobody is logged in).
    int userAl = 255;

    IvqSerialComm &serialLink() { return *m_serial; }

    QByteArray cmdKorvo(int userAl, quint8 command, const QByteArray &params = QByteArray());
    QByteArray PW2BIN(int level) const;
    quint8 validateResponse(const QByteArray &body, const QString &context);

    QByteArray EEPROMRead(int userAl, quint8 length, const QByteArray &address);
    bool EEPROMWrite(int userAl, quint8 length, const QByteArray &address, const QByteArray &data);
    QByteArray SEEPROMRead(int userAl, quint8 length, const QByteArray &address);
    QString SEEPROMWrite(int userAl, quint8 length, const QByteArray &address, const QByteArray &data);
    quint8 IsResponding();

    bool IsBusy() const { return m_busy; }
    bool ReadyForShutDown() const override { return !m_busy; }
    void shutDownSite() override;
    bool commandsStopped() const { return m_stopCommands; }

    quint8 noResponseCount() const { return m_noResponseCount; }
    // The result code of the last answer validateResponse looked at.
    quint8 lastResultCode() const { return m_lastResultCode; }

    // A 2-byte address, low byte first.
    static QByteArray addressBytes(int address);
    static int addressValue(const QByteArray &address);

private:
    QByteArray exchangeOverSerial(const QByteArray &password, quint8 command, const QByteArray &params);
    QByteArray memoryRequest(quint8 length, const QByteArray &address, const QByteArray &data = QByteArray()) const;
    void traceSent(quint8 command, const QByteArray &params);

    Program &m_program;
    int m_siteIndex;
    std::unique_ptr<IvqSerialComm> m_serial;
    int m_connType = ConnSerial;
    bool m_busy = false;
    bool m_stopCommands = false;
    quint8 m_noResponseCount = 0;
    quint8 m_lastResultCode = 0;
};
