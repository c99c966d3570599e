#include "RelayAudit.h"

#include "AuditTrail.h"
#include "Clock.h"
#include "Program.h"
#include "Site.h"

RelayAudit::RelayAudit(Program &program, Site &site, QObject *parent)
    : QObject(parent), m_program(program), m_site(site)
{
    connect(&m_site, &Site::relayAnswered, this, [this](int, quint8 code, const QString &tag) { answered(tag, code); });
    // A line that went down takes the queued commands with it: their answers never come.
    connect(&m_site, &Site::statusChanged, this, [this] {
        if (m_site.connectionState() == ConnectionState::Disconnected)
            writeUnanswered();
    });
}

RelayAudit::~RelayAudit()
{
    // Whatever is still open is kept as far as it went: a press never released, an answer
    // that never came.
    for (const Operation &op : m_operations)
        write(op);
}

QString RelayAudit::nextTag()
{
    return QStringLiteral("relay-audit-%1-%2").arg(quintptr(this)).arg(++m_nextTag);
}

QString RelayAudit::relayName(int channel, bool raise)
{
    return QStringLiteral("channel %1 %2")
        .arg(channel + 1)
        .arg(raise ? QStringLiteral("raise") : QStringLiteral("lower"));
}

void RelayAudit::refused(const QString &action, int channel, bool raise, const QString &why)
{
    m_site.audit(action, relayName(channel, raise), QStringLiteral("refused: ") + why);
}

void RelayAudit::pressed(const QString &action, int channel, bool raise, int latch, const QString &tag,
                         const QString &answer)
{
    Operation op;
    op.action = latch < 0 ? action
        : latch == 0      ? QStringLiteral("Relay latch open")
                          : QStringLiteral("Relay latch close");
    op.channel = channel;
    op.raise = raise;
    op.pressedAt = m_program.clock().now();
    op.open = latch < 0;
    op.pressTag = tag;
    if (tag.isEmpty())
        op.pressAnswer = answer;
    // A press that was never released is kept as a press once the next one comes.
    for (Operation &earlier : m_operations)
        earlier.open = false;
    m_operations.push_back(op);
    writeFinished();
}

void RelayAudit::released(int channel, bool raise, const QString &tag, const QString &answer)
{
    Operation *press = nullptr;
    for (Operation &op : m_operations)
        if (op.open && op.channel == channel && op.raise == raise)
            press = &op;
    if (press) {
        press->open = false;
        press->action = QStringLiteral("Relay pulse");
    } else {
        Operation op;
        op.action = QStringLiteral("Relay release");
        op.channel = channel;
        op.raise = raise;
        op.pressAnswer = QString();
        m_operations.push_back(op);
        press = &m_operations.back();
    }
    press->hasRelease = true;
    press->releasedAt = m_program.clock().now();
    press->releaseTag = tag;
    if (tag.isEmpty())
        press->releaseAnswer = answer;
    writeFinished();
}

void RelayAudit::answered(const QString &tag, quint8 code)
{
    if (tag.isEmpty())
        return;
    for (Operation &op : m_operations) {
        if (op.pressTag == tag)
            op.pressAnswer = AuditEntry::unitAnswer(code);
        else if (op.releaseTag == tag)
            op.releaseAnswer = AuditEntry::unitAnswer(code);
    }
    writeFinished();
}

void RelayAudit::writeFinished()
{
    // Each operation goes as soon as it is whole: one whose answer is lost holds up no other.
    for (auto op = m_operations.begin(); op != m_operations.end();) {
        if (op->open || !op->complete()) {
            ++op;
            continue;
        }
        write(*op);
        op = m_operations.erase(op);
    }
}

void RelayAudit::writeUnanswered()
{
    for (auto op = m_operations.begin(); op != m_operations.end();) {
        if (op->open && op->pressAnswer) {
            ++op; // answered, and its release may still come once the line is back
            continue;
        }
        write(*op);
        op = m_operations.erase(op);
    }
}

void RelayAudit::write(const Operation &op)
{
    QString parameters = relayName(op.channel, op.raise);
    // From the press to the release as the operator made them, not to the unit's answers.
    if (op.action == QLatin1String("Relay pulse") && op.pressedAt.isValid())
        parameters += QStringLiteral(", held %1 s").arg(double(op.pressedAt.msecsTo(op.releasedAt)) / 1000.0, 0, 'f', 1);
    const QString noAnswer = QStringLiteral("no answer");
    QString result;
    if (op.action == QLatin1String("Relay release")) {
        result = op.releaseAnswer.value_or(noAnswer);
    } else {
        result = op.pressAnswer.value_or(noAnswer);
        if (op.hasRelease && op.releaseAnswer.value_or(noAnswer) != result)
            result += QStringLiteral("; release ") + op.releaseAnswer.value_or(noAnswer);
    }
    // The record bears the time the operator acted, however late the unit answered.
    m_site.audit(op.action, parameters, result, op.pressedAt.isValid() ? op.pressedAt : op.releasedAt);
}
