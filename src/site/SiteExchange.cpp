/*
 * Sends one request to a site's unit, reads its answer, and builds the memory reads and writes,
 * the voice-memory upload and the web relay request on that. cmdKorvo frames a body (the
 * access-code field of a level, one command byte, the parameters), checks that it fits, sends it
 * on the serial line and returns the answer, or an empty array on any failure. beginKorvo does the
 * same without waiting where the line is serial. validateResponse turns an answer's first byte
 * into a result code, counts empty answers and logs a few failures. All of them share the busy
 * flag: it is set while an exchange runs, and cmdKorvo refuses a request made meanwhile with an
 * empty answer.
 */
#include "SiteExchange.h"

#include "AccessCodeRecords.h"
#include "Dialogs.h"
#include "EEPromImage.h"
#include "ErrorTrap.h"
#include "GlobalHold.h"
#include "IvqINETComm.h"
#include "IvqSerialComm.h"
#include "IvqTCPIPComm.h"
#include "KorvoCommands.h"
#include "LinkError.h"
#include "LinkPacket.h"
#include "PortList.h"
#include "Program.h"
#include "SerialSettings.h"
#include "Site.h"
#include "WebPages.h"
#include "modWait.h"
#include "vqComm.h"

#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace {

// The command in upper-case hex for the debug trace, with no leading zero or prefix: 202 gives
// "CA".
QString hexCode(quint8 command)
{
    return QString::number(command, 16).toUpper();
}

} // namespace

// Each comm object is created by its class name; only the serial one is handed the program's
// ports.
SiteExchange::SiteExchange(Site &site, Program &program)
    : m_site(site), m_program(program),
      m_serial(vqComm::Create<IvqSerialComm>(QLatin1String(vqComm::SerialCommClass))),
      m_tcp(vqComm::Create<IvqTCPIPComm>(QLatin1String(vqComm::TCPIPCommClass))),
      m_inet(vqComm::Create<IvqINETComm>(QLatin1String(vqComm::INETCommClass)))
{
    PortList::useProgramPorts(*m_serial, m_program);
}

SiteExchange::~SiteExchange() = default;

// Low byte first: 0x1234 gives {0x34, 0x12}. Only the low 16 bits are kept, so 70000 becomes 4464.
QByteArray SiteExchange::addressBytes(int address)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(address & 0xFF);
    bytes[1] = char((address >> 8) & 0xFF);
    return bytes;
}

// The inverse of addressBytes. A missing byte counts as zero, so {0x34} gives 52. Bytes are read
// unsigned, so {0xFF, 0xFF} gives 65535, not a negative number.
int SiteExchange::addressValue(const QByteArray &address)
{
    const int low = address.size() > 0 ? quint8(address.at(0)) : 0;
    const int high = address.size() > 1 ? quint8(address.at(1)) : 0;
    return low + 256 * high;
}

// The level's stored code is base64-decoded, cut to 16 bytes and given one trailing zero byte. An
// 8-byte code gives 9 bytes. A level outside 0 to 3, an empty code or invalid base64 gives 17 zero
// bytes.
QByteArray SiteExchange::PW2BIN(int level) const
{
    QString stored;
    if (level >= 0 && level <= 3)
        stored = m_site.eeprom().SERIALPW[size_t(level)];
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray code = decoded ? decoded.decoded.left(16) : QByteArray();
    if (code.isEmpty())
        return QByteArray(17, '\0');
    return code + QByteArray(1, '\0');
}

// Memory parameters are laid out as length, address low byte, address high byte. Any other
// command, or fewer than 3 parameters, is never taken to touch the access-code records.
bool SiteExchange::carriesAccessCodes(quint8 command, const QByteArray &params) const
{
    if ((command != KorvoCmd::EEPROMRead && command != KorvoCmd::EEPROMWrite) || params.size() < 3)
        return false;
    return AccessCodeRecords::overlapsCodes(m_site.GetHWID(), quint8(params.at(1)) + 256 * quint8(params.at(2)),
                                            quint8(params.at(0)));
}

QString SiteExchange::hiddenBytes(qsizetype count)
{
    return QStringLiteral("(%1 access-code bytes hidden)").arg(count);
}

void SiteExchange::traceSent(quint8 command, const QByteArray &params)
{
    // An access code written to the unit would otherwise stand in the trace in clear: only the
    // length and the address of such a write are shown.
    const bool secret = command == KorvoCmd::EEPROMWrite && carriesAccessCodes(command, params);
    // A 16-byte write of such records shows its length and address bytes, then "(16 access-code
    // bytes hidden)".
    const QByteArray shown = secret ? params.left(3) : params;
    QStringList list;
    for (char c : shown)
        list << QString::asprintf("0x%02X", unsigned(quint8(c)));
    if (secret && params.size() > 3)
        list << hiddenBytes(params.size() - 3);
    m_program.PrintDbg(QStringLiteral("Send '") + hexCode(command) + QStringLiteral("' params: '")
                           + list.join(QStringLiteral(", ")) + QLatin1Char('\''),
                       DebugTrace::Sent);
}

QByteArray SiteExchange::requestBody(int level, quint8 command, const QByteArray &params) const
{
    // The access-code field comes first, then the command byte, then the parameters unchanged.
    return LinkPacket::accessCodeField(PW2BIN(level)) + char(command) + params;
}

// Returns an empty array when the site is busy or stopped, when the serial link is not connected,
// when the frame overflows, for TCP/IP and the web server, and when the answer is invalid. The
// busy flag is held for the whole call, so a request made while this one waits is refused.
QByteArray SiteExchange::cmdKorvo(int requestLevel, quint8 command, const QByteArray &params)
{
    if (m_busy || m_site.stopped())
        return QByteArray();
    m_busy = true;

    if (m_program.debugMode)
        traceSent(command, params);

    QByteArray result;
    switch (m_site.connectionType()) {
    case Site::ConnSerial:
    case Site::ConnModem:
        // A modem link gets a short pause before each request.
        if (m_site.connectionType() == Site::ConnModem)
            modWait::Wait(25);
        if (m_serial->isConnected()) {
            const QByteArray body = requestBody(requestLevel, command, params);
            // The whole frame is checked before its first byte goes out: a frame cut short by an
            // overflowing checksum would leave the unit with missing bytes under a valid sum.
            if (LinkPacket::requestFits(body))
                result = exchangeOverSerial(body, command == KorvoCmd::EEPROMRead && carriesAccessCodes(command, params));
            else
                ErrorTrap::report(m_program, LinkError::Overflow, QStringLiteral("Overflow"));
        }
        break;
    case Site::ConnTCPIP:
        // A TCP/IP site gets a message and an empty answer; nothing is sent.
        m_program.dialogs().message(QStringLiteral("TCP/IP access not currently supported."),
                                    QString::fromLatin1(Program::Title), Dialogs::Icon::Information);
        break;
    default: // the web server carries its own requests
        break;
    }

    // Cleared on every path through the switch, including those that sent nothing.
    m_busy = false;
    return result;
}

void SiteExchange::beginKorvo(int requestLevel, quint8 command, const QByteArray &params, AnswerHandler done)
{
    const QByteArray body = requestBody(requestLevel, command, params);
    // Any case the serial line cannot start at once goes through cmdKorvo instead. A busy, stopped
    // or oversized request then yields an empty answer right away.
    if (m_site.connectionType() != Site::ConnSerial || m_busy || m_site.stopped() || !m_serial->isConnected()
        || !LinkPacket::requestFits(body)) {
        const QByteArray answer = cmdKorvo(requestLevel, command, params);
        // A site stopped during the fallback exchange is not told of its answer.
        if (!m_site.stopped())
            done(answer);
        return;
    }
    // Stays set until the answered callback runs or beginExchange refuses, so cmdKorvo rejects
    // other requests in between.
    m_busy = true;
    if (m_program.debugMode)
        traceSent(command, params);
    const bool secretAnswer = command == KorvoCmd::EEPROMRead && carriesAccessCodes(command, params);
    auto answered = [this, secretAnswer, done](bool valid, const QByteArray &answer) {
        // Cleared before the stopped check, so a stopped site is not left busy forever.
        m_busy = false;
        if (m_site.stopped())
            return;
        traceReceived(answer, secretAnswer);
        done(valid ? answer : QByteArray());
    };
    if (!m_serial->beginExchange(body, answered)) {
        // The line refused to start: `done` hears an empty answer before this returns.
        m_busy = false;
        done(QByteArray());
    }
}

void SiteExchange::forgetRunningExchange()
{
    // Clears the flag as well, or every later request would be refused as busy.
    m_serial->abandonExchange();
    m_busy = false;
}

QByteArray SiteExchange::exchangeOverSerial(const QByteArray &body, bool secretAnswer)
{
    QByteArray answer;
    bool valid = false;
    try {
        // Drains bytes still on the line, so a stale answer is not taken for this one.
        m_serial->ClearBuffer();
        // The site may have been stopped while the line was drained: nothing more goes out.
        if (m_site.stopped())
            return QByteArray();
        m_serial->DirectOutput(LinkPacket::encode(body));
        valid = m_serial->GetResponse(answer);
    } catch (const LinkError &e) {
        ErrorTrap::report(m_program, e.number(), e.description());
    }

    // Checked again because the site may stop while the answer is awaited.
    if (m_site.stopped())
        return QByteArray();
    // An invalid answer is still traced, though an empty array is returned.
    traceReceived(answer, secretAnswer);
    return valid ? answer : QByteArray();
}

void SiteExchange::traceReceived(const QByteArray &body, bool secretAnswer)
{
    if (!m_program.debugMode)
        return;
    // The answer to a read of access-code records shows its status letter only.
    m_program.PrintDbg(QStringLiteral("Receive '")
                           + (secretAnswer && body.size() > 1 ? QString::fromLatin1(body.left(1)) + hiddenBytes(body.size() - 1)
                                                              : QString::fromLatin1(body))
                           + QLatin1Char('\''),
                       DebugTrace::Received);
}

// An empty body is NoAnswer; a first byte matching no known status is UnknownAnswer.
quint8 SiteExchange::resultCode(const QByteArray &body)
{
    using namespace KorvoCmd;
    if (body.isEmpty())
        return Result::NoAnswer;
    switch (body.at(0)) {
    case Status::Ok: return Result::Success;
    case Status::InvalidCommand: return Result::InvalidCommand;
    case Status::AccessLevel: return Result::AccessLevel;
    case Status::TooFewParameters: return Result::TooFewParameters;
    case Status::InvalidPassword: return Result::InvalidPassword;
    case Status::BadChecksum: return Result::BadChecksum;
    case Status::CommandTimeout: return Result::CommandTimeout;
    case Status::InvalidData: return Result::InvalidData;
    default: return Result::UnknownAnswer;
    }
}

quint8 SiteExchange::validateResponse(const QByteArray &body, const QString &context)
{
    using namespace KorvoCmd;
    // Set first, so lastResultCode reads NoAnswer after an empty answer.
    m_lastResultCode = Result::NoAnswer;
    if (body.isEmpty()) {
        // An answer refused because the site was busy says nothing about the unit.
        if (m_busy)
            return Result::NoAnswer;
        // Counts consecutive empty answers and wraps after the third: 1, 2, then back to 0. Any
        // non-empty answer resets it.
        if (++m_noResponseCount > 2)
            m_noResponseCount = 0;
        return Result::NoAnswer;
    }
    m_noResponseCount = 0;

    const quint8 code = resultCode(body);
    QString meaning;
    switch (code) {
    case Result::InvalidCommand: meaning = QStringLiteral("Invalid command"); break;
    case Result::InvalidPassword: meaning = QStringLiteral("Invalid password"); break;
    case Result::CommandTimeout: meaning = QStringLiteral("Command timeout"); break;
    default: break;
    }
    m_lastResultCode = code;
    // Only three failures are logged, for example "EEPROM write to address 256 - Invalid
    // password". Other codes are returned without a message.
    if (!meaning.isEmpty())
        m_program.PrintMsg(m_site.siteLabel(), context.isEmpty() ? meaning : context + QStringLiteral(" - ") + meaning);
    return code;
}

// Length 4, address {0x00, 0x01} and data "ABCDEF" give 04 00 01 'A' 'B' 'C' 'D'. Reads pass no
// data and send only the 3 header bytes, and a missing address byte is sent as zero.
QByteArray SiteExchange::memoryRequest(quint8 length, const QByteArray &address, const QByteArray &data) const
{
    QByteArray params;
    params.append(char(length));
    params.append(address.size() > 0 ? address.at(0) : '\0');
    params.append(address.size() > 1 ? address.at(1) : '\0');
    params.append(data.left(length));
    return params;
}

QByteArray SiteExchange::EEPROMRead(int requestLevel, quint8 length, const QByteArray &address)
{
    const QByteArray body = cmdKorvo(requestLevel, KorvoCmd::EEPROMRead, memoryRequest(length, address));
    const QString context = QStringLiteral("EEPROM read from address ") + QString::number(addressValue(address));
    // On success the status byte is dropped and the data bytes after it are returned.
    return validateResponse(body, context) == KorvoCmd::Result::Success ? body.mid(1) : QByteArray();
}

bool SiteExchange::EEPROMWrite(int requestLevel, quint8 length, const QByteArray &address, const QByteArray &data)
{
    // Data shorter than the stated length is reported and nothing is sent.
    if (data.size() < length) {
        ErrorTrap::report(m_program, LinkError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        return false;
    }
    const QByteArray body = cmdKorvo(requestLevel, KorvoCmd::EEPROMWrite, memoryRequest(length, address, data));
    const QString context = QStringLiteral("EEPROM write to address ") + QString::number(addressValue(address));
    return validateResponse(body, context) == KorvoCmd::Result::Success;
}

QByteArray SiteExchange::SEEPROMRead(int requestLevel, quint8 length, const QByteArray &address)
{
    using namespace KorvoCmd;
    const QString addressText = QString::number(addressValue(address));
    const QString context = QStringLiteral("SEEPROM read from address ") + addressText;
    int checksumFailures = 0;
    int shortAnswers = 0;
    // A bad checksum is retried silently, up to SEEPROMReadChecksumAttempts answers in all, then
    // the read gives up without asking. A too-few-parameters answer is retried
    // SEEPROMReadShortAnswerRetries times. Any other failure asks the user.
    for (;;) {
        const QByteArray body = cmdKorvo(requestLevel, KorvoCmd::SEEPROMRead, memoryRequest(length, address));
        const quint8 code = validateResponse(body, context);
        if (code == Result::Success)
            return body.mid(1);
        if (code == Result::BadChecksum) {
            if (++checksumFailures >= Site::SEEPROMReadChecksumAttempts)
                return QByteArray();
            continue;
        }
        if (code == Result::TooFewParameters && ++shortAnswers <= Site::SEEPROMReadShortAnswerRetries)
            continue;
        // A time-out or no answer is called undelivered. Every other failure, including short
        // answers beyond their retries, is called corrupted.
        const QString what = (code == Result::CommandTimeout || code == Result::NoAnswer)
                                 ? QStringLiteral("wasn't delivered")
                                 : QStringLiteral("delivered corrupted");
        const bool retry = m_program.dialogs().question(QStringLiteral("Packet requesting memory address ") + addressText
                                                            + QLatin1Char(' ') + what
                                                            + QStringLiteral(".  Would you like to retry with this packet?"),
                                                        m_site.siteLabel());
        if (!retry)
            return QByteArray();
        // A user's retry restarts only the short-answer count. Checksum failures keep counting
        // across retries.
        shortAnswers = 0;
    }
}

bool SiteExchange::SEEPROMWrite(int requestLevel, quint8 length, const QByteArray &address, const QByteArray &data)
{
    using namespace KorvoCmd;
    if (data.size() < length) {
        ErrorTrap::report(m_program, LinkError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        return false;
    }
    const QString context = QStringLiteral("SEEPROM write to address ") + QString::number(addressValue(address));
    int failures = 0;
    for (;;) {
        // The pause comes before every attempt, the first one included.
        modWait::Wait(Site::SEEPROMWritePauseMs);
        const QByteArray body = cmdKorvo(requestLevel, KorvoCmd::SEEPROMWrite, memoryRequest(length, address, data));
        const quint8 code = validateResponse(body, context);
        if (code == Result::Success)
            return true;
        // A bad checksum or no answer is retried until SEEPROMWriteAttempts attempts in all: with
        // 3, the third failure ends the loop. Any other code fails at once.
        if ((code == Result::BadChecksum || code == Result::NoAnswer) && ++failures < Site::SEEPROMWriteAttempts)
            continue;
        return false;
    }
}

quint8 SiteExchange::IsResponding()
{
    // The program is held for the whole check.
    GlobalHold hold(m_program);
    QElapsedTimer waited;
    waited.start();
    // Waits up to about a second, in steps of 100, for a running exchange to end. If it is still
    // running, the check returns NoAnswer and nothing is sent.
    while (m_busy && waited.elapsed() < 1000)
        modWait::Wait(100);
    if (m_busy)
        return KorvoCmd::Result::NoAnswer;
    // A ping with no parameters at the site's own access level. With no context, a failure is
    // logged by its meaning alone.
    return validateResponse(cmdKorvo(m_site.accessLevel(), KorvoCmd::Ping, QByteArray()), QString());
}

bool SiteExchange::vChipRecord(int requestLevel, int length, int page, const QByteArray &data)
{
    if (length < 1 || data.size() < length) {
        ErrorTrap::report(m_program, LinkError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        return false;
    }
    QByteArray params;
    // Length and page are sent high byte first, unlike memory addresses: length 256 and page 3
    // give 01 00 00 03.
    params.append(char(length >> 8)).append(char(length & 0xFF)).append(char(page >> 8)).append(char(page & 0xFF));
    for (int attempt = 0; attempt < Site::VoicePageAttempts; ++attempt) {
        if (attempt > 0)
            modWait::Wait(100);
        // Only a command the unit did not accept is tried again, after a pause, up to
        // VoicePageAttempts times.
        if (validateResponse(cmdKorvo(requestLevel, KorvoCmd::WriteVoiceData, params), QString()) != KorvoCmd::Result::Success)
            continue;
        // Another exchange may have started, or the site stopped or the line closed, while the
        // command's answer was processed. The page is then not sent.
        if (m_busy || m_site.stopped() || !m_serial->isConnected())
            return false;
        // The page's bytes follow the accepted command at once; nothing else may use the line
        // until the unit has confirmed them.
        m_busy = true;
        QByteArray answer;
        try {
            m_serial->DirectOutput(data.left(length));
            answer = answerAfterRawBytes(length);
        } catch (const LinkError &e) {
            ErrorTrap::report(m_program, e.number(), e.description());
        }
        m_busy = false;
        if (m_site.stopped())
            return false;
        traceReceived(answer, false);
        // An accepted command is never repeated: the unit has taken the page's bytes already.
        return answer.endsWith('y');
    }
    return false;
}

QByteArray SiteExchange::answerAfterRawBytes(qsizetype sentBytes)
{
    // The answer comes only once the line has carried every byte: at 1200 baud a page takes
    // several seconds, far longer than the time-out of an ordinary answer.
    const qint32 baud = SerialSettings::parse(m_serial->Settings()).value_or(SerialSettings{}).baudRate;
    // Ten bit times per byte. For example, 256 bytes at 1200 baud add 256 * 10 * 1000 / 1200 =
    // 2133 to the time-out. Unparsable settings fall back to the default speed, and a speed of 0
    // is divided as 1.
    const qint64 lineMs = sentBytes * 10 * 1000 / std::max<qint32>(baud, 1);
    const qint16 timeout = m_serial->Timeout();
    // Capped at the largest qint16, then restored once the answer is in, so later exchanges keep
    // the usual time-out.
    m_serial->setTimeout(qint16(std::min<qint64>(timeout + lineMs, std::numeric_limits<qint16>::max())));
    QByteArray answer;
    const bool valid = m_serial->GetResponse(answer);
    m_serial->setTimeout(timeout);
    return valid ? answer : QByteArray();
}

bool SiteExchange::vChipPlay(int requestLevel, int page)
{
    // Three fixed bytes, then the page, high byte first.
    QByteArray params("\x00\x03\x68", 3);
    params.append(char(page >> 8)).append(char(page & 0xFF));
    return validateResponse(cmdKorvo(requestLevel, KorvoCmd::PlayAudio, params),
                            QStringLiteral("Play Audio from address ") + QString::number(page))
        == KorvoCmd::Result::Success;
}

bool SiteExchange::webRelayControl(int channel, bool raise, bool closing)
{
    // The relay request is built from the web link's SIDPW and sent as a GET to that link's host
    // and port. The result is what ErrorTrap::guard reports for the call.
    const QString request = WebPages(m_inet->SIDPW()).relay(channel, raise, closing);
    return ErrorTrap::guard(m_program, [&] { m_inet->HTTPReq_GET(m_inet->hostAddress(), m_inet->portNum(), request, false); });
}
