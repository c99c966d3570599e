#include "FirmwareSession.h"

#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FWResponse.h"
#include "FirmwareVersion.h"
#include "KorvoCommands.h"
#include "MemoryVariant.h"
#include "PortList.h"
#include "Program.h"
#include "modWait.h"
#include "vqSerialComm.h"

#include <QElapsedTimer>

namespace {
const QString CrLf = QStringLiteral("\r\n");
// After the last byte of an answer the loader sends nothing more for at least this long.
constexpr int ReplyQuietMs = 20;
// A loader that is up answers its greeting within this time; a unit still starting (its power
// being cycled in recovery) is greeted again after it, until the reply limit has passed.
constexpr int GreetingReplyMs = 100;
} // namespace

FirmwareSession::FirmwareSession(Program &program, QObject *parent)
    : QObject(parent), m_program(program), m_link(std::make_unique<vqSerialComm>())
{
    PortList::useProgramPorts(*m_link, program);
}

FirmwareSession::~FirmwareSession() = default;

IvqSerialComm &FirmwareSession::link()
{
    return *m_link;
}

bool FirmwareSession::linkOpen() const
{
    return m_link->isConnected();
}

void FirmwareSession::error(const QString &text)
{
    m_program.dialogs().message(text, QString::fromLatin1(Program::Title), Dialogs::Icon::Critical);
}

QByteArray FirmwareSession::InitPW() const
{
    return m_password.toLatin1() + QByteArray(1, '\0');
}

QByteArray FirmwareSession::cmdKorvo(quint8 command)
{
    if (!linkOpen())
        return {};
    QByteArray answer;
    // A password the frame cannot carry is trapped here and reads as no answer.
    ErrorTrap::guard(m_program, [&] {
        m_link->ClearBuffer();
        m_link->StartPacket();
        m_link->SendPassword(InitPW());
        m_link->SendData(command);
        m_link->EndPacket();
        // The answer is unescaped and its checksum checked: a garbled version text must not
        // decide whether a unit is flashed.
        if (!m_link->GetResponse(answer))
            answer.clear();
    });
    return answer;
}

QByteArray FirmwareSession::DownloadFirmware()
{
    const bool opened = !linkOpen();
    if (opened) {
        m_link->vqcConnect();
        modWait::Wait(500);
    }
    const QByteArray reply = cmdKorvo(KorvoCmd::FirmwareVersion);
    const FWResponse::Class answer = FWResponse::classify(reply);
    QByteArray result;
    if (answer.code == FWResponse::Success) {
        m_hardwareId = FirmwareVersion::parse(reply.mid(1)).hardwareId;
        result = reply;
    } else if (m_recovery) {
        result = reply;
    } else {
        error(answer.message);
        if (m_program.dialogs().question(
                QStringLiteral("Would you like to activate recovery mode?") + CrLf
                    + QStringLiteral("This mode can be used to flash the firmware regardless of the operability of the "
                                     "unit (requires a power cycle for each retry).")
                    + CrLf + CrLf + QStringLiteral("If the unit is functional, you should click NO and retry."),
                QString::fromLatin1(Program::Title)))
            m_recovery = true;
    }
    if (opened)
        m_link->vqcDisconnect();
    return result;
}

QByteArray FirmwareSession::awaitReply(int enough, int stepMs, int limitMs)
{
    QByteArray received;
    QElapsedTimer sinceStart;
    sinceStart.start();
    QElapsedTimer sinceByte;
    while (linkOpen()) {
        modWait::Wait(stepMs);
        QByteArray byte;
        while (m_link->ShowData(byte)) {
            received += byte;
            sinceByte.start();
        }
        if (received.size() >= enough || (!received.isEmpty() && sinceByte.elapsed() >= ReplyQuietMs))
            break;
        if (received.isEmpty() && sinceStart.elapsed() >= limitMs)
            break;
    }
    return received;
}

bool FirmwareSession::greetLoader()
{
    QElapsedTimer waited;
    waited.start();
    QByteArray reply;
    // Each greeting waits for its answer before the next goes: a greeting reaching a loader that
    // has already answered would be taken as the first byte of a packet.
    while (reply.isEmpty() && linkOpen() && waited.elapsed() < ReplyLimitMs) {
        m_link->DirectOutput(QByteArray(1, char(Greeting)));
        reply = awaitReply(2, 10, GreetingReplyMs);
    }
    return reply == "OK";
}

bool FirmwareSession::DoFWUpload(const std::vector<HexRow> &rows)
{
    QString planError;
    const int modeAddress = MemoryVariant::forHardwareId(m_hardwareId).firmwareUpdateModeAddress();
    const auto packets = LoaderPlan::build(rows, modeAddress, planError);
    if (!packets) {
        error(planError);
        return false;
    }
    emit stepChanged(QStringLiteral("Waiting for unit to restart..."));
    bool enterLoader = true;
    while (true) {
        if (enterLoader) {
            const FWResponse::Class answer = FWResponse::classify(cmdKorvo(KorvoCmd::EnterFirmwareLoader));
            if (!m_recovery && answer.code != FWResponse::Success) {
                error(answer.message);
                return false;
            }
        }
        if (greetLoader())
            return SendFirmware(*packets);
        if (!m_program.dialogs().question(QStringLiteral("Unit is not ready.  Retry?"), QString::fromLatin1(Program::Title)))
            return false;
        // In recovery the user cycles the unit's power; its loader then answers the greeting.
        enterLoader = !m_recovery;
    }
}

bool FirmwareSession::SendFirmware(const std::vector<LoaderPacket> &packets)
{
    emit stepChanged(QStringLiteral("Updating Firmware..."));
    const int total = packets.empty() ? 0 : packets.back().row + 1;
    emit progressChanged(0, total);
    LoaderPacket::Kind shown = LoaderPacket::Kind::Closing;
    for (const LoaderPacket &packet : packets) {
        if (packet.kind != shown && packet.kind != LoaderPacket::Kind::Closing) {
            shown = packet.kind;
            emit stepChanged(packet.kind == LoaderPacket::Kind::FlashBlock ? QStringLiteral("Writing Flash Data...")
                                                                           : QStringLiteral("Writing Fuses..."));
        }
        if (packet.kind == LoaderPacket::Kind::Fuse)
            emit infoChanged(LoaderPlan::packetText(packet.bytes));
        m_link->DirectOutput(packet.bytes);
        if (packet.acknowledged() && !awaitReply(1, 1, ReplyLimitMs).toUpper().contains('K')) {
            error(packet.kind == LoaderPacket::Kind::FlashBlock ? QStringLiteral("Flash Data Error.")
                                                                : QStringLiteral("Config Data Error."));
            return false;
        }
        emit progressChanged(packet.row + 1, total);
    }
    return true;
}
