#pragma once

#include "AuditTrail.h"
#include "SqliteConnection.h"

#include <QDateTime>
#include <QList>
#include <QTimer>
#include <QString>
#include <functional>
#include <vector>

class Clock;
class QSqlQuery;

// The audit trail of operator actions, in its own table of the program folder's history
// database. Records are only ever appended: each carries the SHA-256 digest of the one before it
// and a digest of its own over that and all its fields, so an edited, removed or inserted record
// breaks the chain that verify() follows. Pruning removes the oldest records and remembers where
// the kept chain starts. Several programs (the desktop program, korvoctl, the monitor) may append
// to one database at once: an append takes SQLite's write lock before it reads the last digest.
// korvoctl's reading of the trail opens it read-only and changes nothing of the file.
class AuditStore : public AuditTrail
{
public:
    struct Record
    {
        qint64 id = 0;
        QDateTime utc;
        QString localTime; // the writer's local time, as it was shown there
        AuditEntry entry;
    };

    struct Filter
    {
        QString site;
        QString user;
        QString action;
        QDateTime from;  // invalid: from the first record
        QDateTime to;    // invalid: up to the last; exclusive otherwise
        int newest = -1; // at most this many, the newest; -1: all
        qint64 id = 0;   // this record alone; 0: any
    };

    struct Verification
    {
        bool intact = true;
        int records = 0;
        qint64 brokenId = 0; // the first record that does not hold
        QString reason;
    };

    using ProblemReport = std::function<void(const QString &message)>;

    static constexpr int DefaultDays = 0; // keep everything
    static constexpr int MaxDays = 36500;
    // The days the options file asks records to be kept ("AuditDays"; 0 keeps them all).
    static int retentionDays(const QString &optionsFile);
    static void setRetentionDays(const QString &optionsFile, int days);

    AuditStore(const QString &path, const Clock &clock, ProblemReport report,
               SqliteConnection::Access access = SqliteConnection::Access::ReadWrite);
    ~AuditStore() override;
    AuditStore(const AuditStore &) = delete;
    AuditStore &operator=(const AuditStore &) = delete;

    bool isOpen() const { return !m_connection.isEmpty() && !m_failed; }

    // Keeps an entry stamped with its own time, else the clock's. An entry the database does not take (another
    // program holds it locked) stays in memory and is tried again every RetryMs, before any newer
    // one, so a lock loses nothing.
    static constexpr int RetryMs = 1000;
    void append(const AuditEntry &entry) override;
    int waiting() const { return int(m_waiting.size()); }

    // Oldest first.
    std::vector<Record> records(const Filter &filter) const;
    std::vector<Record> records() const;
    // The distinct values of a column for the window's filters, sorted.
    QStringList sites() const;
    QStringList users() const;
    QStringList actions() const;

    Verification verify() const;
    // Why the last read that failed did (the database busy beyond the wait, no trail in it);
    // empty while every read succeeded.
    const QString &readProblem() const { return m_readProblem; }
    // Removes the records older than `before`; the number removed, or -1.
    int prune(const QDateTime &before);

    // The text form of a record for korvoctl and the window: its fields, and the CSV of
    // records with a header line.
    static QStringList csvHeader();
    static QStringList csvFields(const Record &record);
    static QString csv(const std::vector<Record> &records);

private:
    bool fail(const QString &what, const QString &error);
    bool execRead(QSqlQuery &q) const;
    void writeWaiting();
    bool prepareSchema();
    // Appends a record waiting in memory; its number is the one after the chain's end.
    bool write(const Record &record, QString &error);
    QStringList distinct(const char *column) const;
    static QByteArray digest(const QByteArray &previous, qint64 id, const Record &record);

    QString m_path;
    const Clock &m_clock;
    QString m_connection;
    ProblemReport m_report;
    bool m_failed = false;
    mutable QString m_readProblem;
    bool m_reportedWaiting = false;
    QList<Record> m_waiting;
    QTimer m_retry;
};
