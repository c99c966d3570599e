#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <list>
#include <optional>

class Program;
class Site;

// Turns what one relay control asks of a site into audit records: a momentary press and its
// release make one "Relay pulse" with the unit's answers to both; a latch, a lone press or a
// lone release one record each; a refusal one record with the reason. A record is written once
// the unit has answered every command of it, or the line goes down, or the control goes.
class RelayAudit : public QObject
{
    Q_OBJECT
public:
    RelayAudit(Program &program, Site &site, QObject *parent = nullptr);
    ~RelayAudit() override;

    // A tag for the queued record of a command, by which its answer is known.
    QString nextTag();

    void refused(const QString &action, int channel, bool raise, const QString &why);
    // A command that went out: tag of its queued record, or an empty tag and the web server's
    // answer when it took it at once. latch: -1 momentary (kept as `action` unless a release
    // makes it a pulse), else the state the latch goes to.
    void pressed(const QString &action, int channel, bool raise, int latch, const QString &tag,
                 const QString &answer = QString());
    void released(int channel, bool raise, const QString &tag, const QString &answer = QString());

private:
    struct Operation
    {
        QString action;
        int channel = 0;
        bool raise = true;
        // A momentary press that its release may still turn into a pulse.
        bool open = false;
        QDateTime pressedAt;
        QDateTime releasedAt;
        QString pressTag;
        std::optional<QString> pressAnswer;
        bool hasRelease = false;
        QString releaseTag;
        std::optional<QString> releaseAnswer;
        bool complete() const { return pressAnswer && (!hasRelease || releaseAnswer); }
    };

    void answered(const QString &tag, quint8 code);
    // Writes the operations the unit has answered in full, and forgets them.
    void writeFinished();
    // The line is down: every operation still waiting for an answer is written as it stands.
    void writeUnanswered();
    void write(const Operation &op);
    static QString relayName(int channel, bool raise);

    Program &m_program;
    Site &m_site;
    std::list<Operation> m_operations;
    quint64 m_nextTag = 0;
};
