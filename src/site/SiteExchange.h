#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class IvqINETComm;
class IvqSerialComm;
class IvqTCPIPComm;
class Program;
class Site;

// One request and its answer on the site's link: the frame with the access code of the
// requesting level, the result code of the answer, and the memory reads and writes built on
// them. Only one exchange runs at a time per site (the busy flag); a request made while one
// waits fails at once with no answer.
class SiteExchange
{
public:
    SiteExchange(Site &site, Program &program);
    ~SiteExchange();
    SiteExchange(const SiteExchange &) = delete;
    SiteExchange &operator=(const SiteExchange &) = delete;

    IvqSerialComm &serial() { return *m_serial; }
    IvqTCPIPComm &tcp() { return *m_tcp; }
    IvqINETComm &web() { return *m_inet; }
    const IvqSerialComm &serial() const { return *m_serial; }
    const IvqTCPIPComm &tcp() const { return *m_tcp; }
    const IvqINETComm &web() const { return *m_inet; }

    QByteArray cmdKorvo(int level, quint8 command, const QByteArray &params);
    // The exchange of cmdKorvo without a nested wait where the link allows it (a serial line):
    // `done` gets what cmdKorvo would have returned, from the event loop once the answer is in.
    // On other links the exchange runs as cmdKorvo and `done` is called before this returns.
    // A site stopped meanwhile never hears of it.
    using AnswerHandler = std::function<void(const QByteArray &answer)>;
    void beginKorvo(int level, quint8 command, const QByteArray &params, AnswerHandler done);
    QByteArray PW2BIN(int level) const;
    // The result code of an answer's first byte, without logging or counting anything.
    static quint8 resultCode(const QByteArray &body);
    quint8 validateResponse(const QByteArray &body, const QString &context);
    QByteArray EEPROMRead(int level, quint8 length, const QByteArray &address);
    bool EEPROMWrite(int level, quint8 length, const QByteArray &address, const QByteArray &data);
    QByteArray SEEPROMRead(int level, quint8 length, const QByteArray &address);
    bool SEEPROMWrite(int level, quint8 length, const QByteArray &address, const QByteArray &data);
    quint8 IsResponding();
    // One page of sound data into the unit's voice memory: command 202, then the page's bytes
    // raw on the line; true when the unit confirmed the page ("y").
    bool vChipRecord(int level, int length, int page, const QByteArray &data);
    // The unit plays the sound that starts at a voice-memory page (command 200).
    bool vChipPlay(int level, int page);
    bool webRelayControl(int channel, bool raise, bool closing);

    bool isBusy() const { return m_busy; }
    // A new connection starts with no exchange taken to be running, and a site that leaves
    // sends nothing more: an exchange still running is forgotten, its answer goes unheard.
    void forgetRunningExchange();
    quint8 noResponseCount() const { return m_noResponseCount; }
    quint8 lastResultCode() const { return m_lastResultCode; }

    static QByteArray addressBytes(int address);
    static int addressValue(const QByteArray &address);

private:
    // The unit's answer to raw bytes just sent, waited for as long as the line needs to carry them.
    QByteArray answerAfterRawBytes(qsizetype sentBytes);
    QByteArray exchangeOverSerial(const QByteArray &body, bool secretAnswer);
    // A memory read or write of the unit's access-code records.
    bool carriesAccessCodes(quint8 command, const QByteArray &params) const;
    static QString hiddenBytes(qsizetype count);
    QByteArray memoryRequest(quint8 length, const QByteArray &address, const QByteArray &data = QByteArray()) const;
    void traceSent(quint8 command, const QByteArray &params);
    void traceReceived(const QByteArray &body, bool secretAnswer);
    // The frame's body: the access code of the level, the command and its parameters.
    QByteArray requestBody(int level, quint8 command, const QByteArray &params) const;

    Site &m_site;
    Program &m_program;
    std::unique_ptr<IvqSerialComm> m_serial;
    std::unique_ptr<IvqTCPIPComm> m_tcp;
    std::unique_ptr<IvqINETComm> m_inet;
    bool m_busy = false;
    quint8 m_noResponseCount = 0;
    quint8 m_lastResultCode = 0;
};
