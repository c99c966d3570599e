/*
 * Models a Hayes modem one byte at a time. collect gathers a line until a carriage return. In
 * command mode, command() echoes bytes and executes each line. During a call, data() acts only on
 * ATH. A dial command sets dialling. The caller later calls completeDial(), which ends the dial in
 * CONNECT, BUSY or NO CARRIER according to the outcome set. A line finished while dialling aborts
 * the call.
 */
#include "ModemDialogue.h"

namespace {

const QByteArray Ok = "\r\nOK\r\n";
const QByteArray Error = "\r\nERROR\r\n";
const QByteArray NoCarrier = "\r\nNO CARRIER\r\n";
const QByteArray Busy = "\r\nBUSY\r\n";

// Keeps only dial characters, so spaces, dashes and tone or pulse letters disappear before numbers
// are compared.
QByteArray digitsOf(const QByteArray &text)
{
    QByteArray digits;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '*' || c == '#')
            digits.append(c);
    return digits;
}

} // namespace

ModemDialogue::ModemDialogue(QByteArray answeringNumber)
    : m_answeringNumber(digitsOf(answeringNumber))
{
}

// Gathers a command line; true when a carriage return has ended it.
bool ModemDialogue::collect(char byte)
{
    if (byte == '\r')
        return true;
    if (byte == '\n')
        return false;
    // Bytes beyond MaxLine are dropped, and the overflow flag makes the finished line answer ERROR
    // instead of running.
    if (m_line.size() >= MaxLine)
        m_overflow = true;
    else
        m_line.append(byte);
    return false;
}

QByteArray ModemDialogue::command(char byte)
{
    QByteArray out;
    // No echo while a dial is in progress; the line that follows aborts it.
    if (m_echo && !m_dialling)
        out.append(byte);
    if (!collect(byte))
        return out;
    const QByteArray line = m_line;
    const bool overflow = m_overflow;
    m_line.clear();
    m_overflow = false;
    if (m_dialling) { // any key aborts a call being put through
        hangUp();
        return NoCarrier;
    }
    // The echoed carriage return goes out before the reply, as a terminal expects.
    return out + (overflow ? Error : execute(line));
}

QByteArray ModemDialogue::data(char byte)
{
    if (!collect(byte))
        return {};
    const QByteArray line = m_line.trimmed().toUpper();
    m_line.clear();
    m_overflow = false;
    // Upper-casing lets a lowercase "ath" hang up too. Other lines during a call get no reply.
    if (line.startsWith("ATH")) {
        hangUp();
        return Ok;
    }
    return {};
}

QByteArray ModemDialogue::execute(const QByteArray &raw)
{
    // Like a real modem, it listens for "AT" and ignores whatever noise came before it.
    const QByteArray upper = raw.toUpper();
    const qsizetype start = upper.indexOf("AT");
    if (start < 0)
        return {};
    const QByteArray line = upper.mid(start).trimmed();
    const QByteArray rest = line.mid(2);
    if (rest.startsWith('D')) {
        // "ATDT 555-12 34" gives rest "DT 555-12 34", and the number becomes "5551234".
        const QByteArray number = digitsOf(rest.mid(1));
        // A dial without digits, or to a number other than the answering one, gets NO CARRIER at
        // once and never enters dialling.
        if (number.isEmpty() || (!m_answeringNumber.isEmpty() && number != m_answeringNumber))
            return NoCarrier;
        m_dialling = true;
        return {};
    }
    if (rest.startsWith('H')) {
        hangUp();
        return Ok;
    }
    // Every other command answers OK. Only E0 and E1 change state; E0 is checked first if both
    // appear.
    if (rest.contains("E0"))
        m_echo = false;
    else if (rest.contains("E1"))
        m_echo = true;
    return Ok;
}

QByteArray ModemDialogue::completeDial()
{
    if (!m_dialling)
        return {};
    m_dialling = false;
    // The outcome is read when the dial completes, not when it starts, so a change made during the
    // delay still applies.
    switch (m_outcome) {
    case Outcome::Busy:
        return Busy;
    case Outcome::NoCarrier:
        return NoCarrier;
    case Outcome::Connect:
        break;
    }
    m_connected = true;
    return "\r\nCONNECT 9600\r\n";
}

void ModemDialogue::hangUp()
{
    m_dialling = false;
    m_connected = false;
    m_line.clear();
    m_overflow = false;
}
