/*
 * Runs one connection to the simulated unit as a byte-driven state machine. receive passes each
 * byte to the handler for the current mode: Command to the modem emulator, Data to the frame
 * decoder whose complete frames go to SimUnit::handle, Voice to a page buffer, Loader to the
 * firmware loader, and Restarting waits for the loader's greeting. Everything sent back leaves
 * through the transmit signal, possibly split, delayed or prefixed by a fault plan. Four
 * single-shot timers bound the waits: silence inside a frame or voice page, the restart time,
 * loader inactivity and the modem's dialling.
 */
#include "UnitLine.h"

#include "BaudRate.h"
#include "FrameEncoder.h"
#include "SimUnit.h"

namespace {
constexpr char BaudConfirm = 0x55;
// What a noisy line puts before an answer: no start flag among it.
const QByteArray Noise("\x00\x13\x7f\xaa\x3c", 5);
} // namespace

UnitLine::UnitLine(SimUnit &unit, const Settings &settings, QObject *parent)
    : QObject(parent)
    , m_unit(unit)
    , m_settings(settings)
    , m_mode(settings.modem ? Mode::Command : Mode::Data)
    , m_modem(settings.answeringNumber)
{
    for (QTimer *t : {&m_quiet, &m_restart, &m_loaderIdle, &m_dial})
        t->setSingleShot(true);
    m_quiet.setInterval(settings.quietMs);
    m_restart.setInterval(settings.restartMs);
    m_loaderIdle.setInterval(settings.loaderIdleMs);
    m_dial.setInterval(settings.dialMs);
    connect(&m_quiet, &QTimer::timeout, this, &UnitLine::quietTimeout);
    connect(&m_restart, &QTimer::timeout, this, &UnitLine::restarted);
    connect(&m_loaderIdle, &QTimer::timeout, this, &UnitLine::loaderTimeout);
    connect(&m_dial, &QTimer::timeout, this, &UnitLine::dialComplete);
}

void UnitLine::receive(const QByteArray &bytes)
{
    for (char byte : bytes)
        receiveByte(byte);
}

void UnitLine::receiveByte(char byte)
{
    switch (m_mode) {
    case Mode::Command: {
        const QByteArray reply = m_modem.command(byte);
        if (!reply.isEmpty())
            emit transmit(reply);
        // The dial timer starts once when dialling begins, not again on later bytes, and stops as
        // soon as the modem is no longer dialling.
        if (m_modem.dialling() && !m_dial.isActive())
            m_dial.start();
        else if (!m_modem.dialling())
            m_dial.stop();
        break;
    }
    case Mode::Data:
        dataByte(byte);
        break;
    case Mode::Voice:
        voiceByte(byte);
        break;
    case Mode::Loader:
        loaderByte(byte);
        break;
    case Mode::Restarting:
        // Only the boot loader listens while the unit starts.
        if (quint8(byte) == FirmwareLoader::Greeting) {
            // Stopping the restart timer keeps restarted() from switching the line back to Data in
            // the middle of a load.
            m_restart.stop();
            m_mode = Mode::Loader;
            m_loader.reset();
            // The greeting byte itself is passed on, so the loader sees it as its first byte.
            loaderByte(byte);
        }
        break;
    }
}

void UnitLine::dataByte(char byte)
{
    switch (m_decoder.push(byte)) {
    case FrameDecoder::Event::None:
        break;
    case FrameDecoder::Event::Frame:
        handleFrame();
        break;
    case FrameDecoder::Event::Raw:
        rawByte(byte);
        break;
    }
    // The quiet timer runs only while a frame is partly received. The mode is checked again
    // because handling a frame or a raw byte may have left Data mode.
    if (m_mode == Mode::Data && m_decoder.inFrame())
        m_quiet.start();
    else if (m_mode == Mode::Data)
        m_quiet.stop();
}

void UnitLine::handleFrame()
{
    const SimUnit::Answer answer = m_unit.handle(m_decoder.body(), m_decoder.checksumOk());
    // A Close fault drops the connection without answering and skips any follow-up step.
    if (answer.lineFault && answer.lineFault->kind == FaultPlan::Kind::Close) {
        emit closeRequested();
        return;
    }
    if (!answer.body.isEmpty())
        send(FrameEncoder::encode(answer.body, answer.corrupt ? 1 : 0), answer.lineFault);
    switch (answer.then) {
    case SimUnit::Answer::Then::Nothing:
        break;
    case SimUnit::Answer::Then::ReceiveVoice:
        m_mode = Mode::Voice;
        m_voice.clear();
        // The answer announces how many raw bytes follow and which page they fill. The quiet timer
        // abandons the page if the host falls silent.
        m_voiceLength = answer.voiceLength;
        m_voicePage = answer.voicePage;
        m_quiet.start();
        break;
    case SimUnit::Answer::Then::EnterLoader:
        m_mode = Mode::Loader;
        m_loader.reset();
        m_loaderIdle.start();
        break;
    case SimUnit::Answer::Then::Reboot:
        restart();
        break;
    case SimUnit::Answer::Then::FactoryReset:
        m_unit.factoryReset();
        // The speed change to the default rate is signalled before the restart.
        emit baudChanged(BaudRate::Default);
        restart();
        break;
    }
}

void UnitLine::send(const QByteArray &frame, const std::optional<FaultPlan::Fault> &fault)
{
    if (!fault) {
        emit transmit(frame);
        return;
    }
    switch (fault->kind) {
    case FaultPlan::Kind::Split: {
        // For a 9-byte frame, 4 bytes go now and the remaining 5 after delayMs.
        const qsizetype half = frame.size() / 2;
        emit transmit(frame.left(half));
        QTimer::singleShot(fault->delayMs, this, [this, rest = frame.mid(half)] { emit transmit(rest); });
        return;
    }
    case FaultPlan::Kind::Delay:
        QTimer::singleShot(fault->delayMs, this, [this, frame] { emit transmit(frame); });
        return;
    case FaultPlan::Kind::Garbage:
        emit transmit(Noise + frame);
        return;
    // Other fault kinds leave the frame as it is.
    default:
        emit transmit(frame);
        return;
    }
}

void UnitLine::rawByte(char byte)
{
    if (m_settings.modem) {
        const QByteArray reply = m_modem.data(byte);
        // When the modem has dropped the connection, the line returns to Command mode with an
        // empty decoder.
        if (!m_modem.connected()) {
            m_mode = Mode::Command;
            m_decoder.reset();
        }
        if (!reply.isEmpty())
            emit transmit(reply);
        return;
    }
    // After its speed setting was cleared the unit takes its new speed from the first
    // confirmation byte it hears, and echoes it at that speed.
    const MemoryPlace &place = m_unit.memory().variant().baudRate;
    if (byte == BaudConfirm && m_unit.memory().byte(place) == BaudRate::Detect) {
        // The line's speed is stored only when it is a known rate; otherwise the default is
        // stored.
        const int baud = BaudRate::isKnown(m_lineBaud) ? m_lineBaud : BaudRate::Default;
        m_unit.memory().setByte(place, 0, BaudRate::code(baud));
        emit baudChanged(baud);
        emit transmit(QByteArray(1, BaudConfirm));
    }
}

void UnitLine::voiceByte(char byte)
{
    m_voice.append(byte);
    m_quiet.start();
    // The quiet timer is re-armed with each byte until m_voiceLength bytes have arrived. Then the
    // page is stored and a "ky" frame confirms it.
    if (m_voice.size() < m_voiceLength)
        return;
    m_quiet.stop();
    m_unit.storeVoicePage(m_voicePage, m_voice);
    m_voice.clear();
    m_mode = Mode::Data;
    emit transmit(FrameEncoder::encode("ky"));
}

void UnitLine::loaderByte(char byte)
{
    // Re-armed with every byte, so only a pause longer than loaderIdleMs ends the load.
    m_loaderIdle.start();
    const QByteArray reply = m_loader.push(byte);
    if (!reply.isEmpty())
        emit transmit(reply);
    if (!m_loader.finished())
        return;
    m_loaderIdle.stop();
    m_unit.installFirmware(m_loader.flash(), m_loader.fuses());
    m_recovery = false;
    // A new program starts with most settings erased; the access codes survive so that the
    // unit can still be reached.
    const MemoryPlace &codes = m_unit.memory().variant().computerCodes;
    // 4 * 17 = 68 bytes of access codes are read before the factory reset and written back after
    // it.
    const QByteArray kept = m_unit.memory().read(codes.memory, codes.address, 4 * 17);
    m_unit.factoryReset();
    m_unit.memory().write(codes.memory, codes.address, kept);
    // A negative mode address means the loader gave no mode byte to set.
    if (m_loader.modeAddress() >= 0)
        m_unit.memory().setByte({MemoryPlace::EEPROM, m_loader.modeAddress()}, 0, m_loader.modeValue());
    restart();
}

void UnitLine::restart(bool recovery)
{
    m_decoder.reset();
    m_quiet.stop();
    m_loaderIdle.stop();
    m_mode = Mode::Restarting;
    m_recovery = recovery;
    m_unit.restart();
    // In recovery the restart timer is not started, so the line stays in Restarting until a loader
    // greeting arrives.
    if (recovery)
        m_restart.stop();
    else
        m_restart.start();
}

void UnitLine::restarted()
{
    // With a modem whose connection has gone, the unit comes back taking commands; otherwise it is
    // ready for frames.
    m_mode = m_settings.modem && !m_modem.connected() ? Mode::Command : Mode::Data;
}

void UnitLine::powerCycle(bool recovery)
{
    // The modem hangs up and any dial in progress is cancelled before restarting.
    m_modem.hangUp();
    m_dial.stop();
    restart(recovery);
}

void UnitLine::dropCarrier()
{
    if (!m_modem.connected())
        return;
    m_modem.hangUp();
    m_decoder.reset();
    // Loader and Restarting modes are left as they are; only a line taking frames or voice falls
    // back to commands.
    if (m_mode == Mode::Data || m_mode == Mode::Voice)
        m_mode = Mode::Command;
    emit transmit("\r\nNO CARRIER\r\n");
}

void UnitLine::quietTimeout()
{
    // Silence abandons a partial voice page, returning to Data, and drops any partial frame.
    if (m_mode == Mode::Voice) {
        m_voice.clear();
        m_mode = Mode::Data;
    }
    m_decoder.reset();
}

void UnitLine::loaderTimeout()
{
    // Acts only while still in Loader mode. The restart keeps the recovery flag, so a unit in
    // recovery goes back to waiting for the loader.
    if (m_mode == Mode::Loader)
        restart(m_recovery);
}

void UnitLine::dialComplete()
{
    const QByteArray reply = m_modem.completeDial();
    // The line enters Data only if the dial ended connected.
    if (m_modem.connected()) {
        m_mode = Mode::Data;
        m_decoder.reset();
    }
    if (!reply.isEmpty())
        emit transmit(reply);
}
