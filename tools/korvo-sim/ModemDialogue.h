#pragma once

#include <QByteArray>

// The Hayes modem in front of the unit: it echoes and answers AT commands until a call is put
// through, then passes the line to the unit, and hangs up on an ATH command.
class ModemDialogue
{
public:
    // `answeringNumber`: the only number that connects; empty lets every number connect.
    explicit ModemDialogue(QByteArray answeringNumber = {});

    static constexpr int MaxLine = 80;

    // How the next calls end once the dialling delay has passed.
    enum class Outcome { Connect, Busy, NoCarrier };
    void setOutcome(Outcome outcome) { m_outcome = outcome; }

    // A byte from the line while no call is up. Returns what the modem sends back.
    QByteArray command(char byte);
    // A byte outside any frame while a call is up; only a hang-up command is acted on.
    QByteArray data(char byte);

    bool connected() const { return m_connected; }
    // True from a dial command that will connect until completeDial().
    bool dialling() const { return m_dialling; }
    QByteArray completeDial();
    void hangUp();

private:
    QByteArray execute(const QByteArray &line);
    bool collect(char byte);

    QByteArray m_answeringNumber;
    QByteArray m_line;
    bool m_overflow = false;
    bool m_echo = true;
    bool m_connected = false;
    bool m_dialling = false;
    Outcome m_outcome = Outcome::Connect;
};
