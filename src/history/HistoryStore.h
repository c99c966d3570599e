#pragma once

#include "SqliteConnection.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

// The program's history of readings: every poll of every connected site, kept in one SQLite
// database of the program folder. A poll is one small transaction in write-ahead-log mode, so a
// reading costs no flush of its own. Each channel's minutes are summed up (lowest, highest, sum
// and count) once they are over, so that buckets of whole minutes over a long span read the
// summaries instead of every reading. The store is an extra: when the database cannot be opened
// or written (damaged, disk full) it says so once and stays closed, and nothing else of the
// program depends on it. Other programs use the same database at once (korvoctl reading it, or
// writing a watch's polls): a poll that finds it locked waits in memory and is written, before
// any newer one, as soon as the lock is gone.
class QSqlQuery;

class HistoryStore
{
public:
    // One channel of one poll.
    struct Reading
    {
        int channel = 0;
        double value = 0;
        bool status = false;
        bool raise = false;
        bool lower = false;
        int alarm = 0;
    };

    // A stored reading, with the time the PC took it and the unit's own clock text.
    struct Row
    {
        QDateTime time;
        QString unitTime;
        Reading reading;
    };

    // The readings of one span of time, for plotting long spans.
    struct Bucket
    {
        QDateTime start;
        double minimum = 0;
        double maximum = 0;
        double mean = 0;
        int count = 0;
    };

    // A moment at which a channel's status input, a relay or its alarm changed (the first reading
    // of a span counts as one), for drawing steps and alarm marks without every reading.
    struct Change
    {
        QDateTime time;
        Reading reading;
    };

    using ProblemReport = std::function<void(const QString &message)>;

    // The program folder's database of the history (and of the audit trail beside it).
    static QString pathIn(const QString &dataDirectory) { return dataDirectory + QStringLiteral("history.sqlite"); }

    // Opens (and for writing creates, with its folder) the database; a failure is reported and
    // leaves the store closed. A store that only reads never writes to the file, so it can be
    // opened beside the program without disturbing it.
    HistoryStore(const QString &path, ProblemReport report,
                 SqliteConnection::Access access = SqliteConnection::Access::ReadWrite);
    ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    bool isOpen() const { return !m_connection.isEmpty() && !m_failed; }

    // Keeps one poll of a site: written now, or waiting in memory while another program holds
    // the database (reported once), tried again every RetryMs. False (reported once) when the
    // store cannot take it.
    bool record(const QString &siteLabel, const QDateTime &pcTime, const QString &unitTime,
                const QList<Reading> &readings);
    static constexpr int RetryMs = 1000;
    // What waits beyond this many polls (hours of polling) goes, oldest first, and is reported.
    static constexpr int MaxWaiting = 36000;
    int waiting() const { return int(m_waiting.size()); }

    // Why the last read that failed did (the database busy beyond the wait, a table missing); empty
    // while every read succeeded. A read that fails returns what it had.
    const QString &readProblem() const { return m_readProblem; }

    // The site labels in the store, sorted.
    QStringList sites() const;
    // A channel's readings in [from, to), oldest first; at most `limit` of them when it is not negative.
    std::vector<Row> readings(const QString &siteLabel, int channel, const QDateTime &from, const QDateTime &to,
                              int limit = -1) const;
    // The channel's changes in [from, to), oldest first, at most `limit`: its first reading there,
    // then each reading whose lamp, relays or alarm differed from the one before.
    std::vector<Change> changes(const QString &siteLabel, int channel, const QDateTime &from, const QDateTime &to,
                                int limit) const;
    static constexpr qint64 MinuteMs = 60 * 1000;

    // The same span cut into buckets of `bucketMs`; empty buckets are left out. Buckets of whole
    // minutes from the start of a minute are the quick ones.
    std::vector<Bucket> buckets(const QString &siteLabel, int channel, const QDateTime &from, const QDateTime &to,
                                qint64 bucketMs) const;
    // Removes what is older than `before`, at most `limit` readings when it is not negative (so
    // that a large backlog goes in steps that never hold up the polling); the number removed, or -1.
    int prune(const QDateTime &before, int limit = -1);

private:
    struct Poll
    {
        QString siteLabel;
        QDateTime pcTime;
        QString unitTime;
        QList<Reading> readings;
    };
    // What the store remembers of the database so that a poll needs no lookups: a poll that is
    // rolled back leaves it as it was.
    struct Memo
    {
        QHash<QString, qint64> siteIds;
        // Each channel's last lamp, relays and alarm as this store wrote them, by site and
        // channel: a poll writes a change only where they differ.
        QHash<qint64, int> lastStates;
        // The minutes before this one are summed up; -1 before the first poll.
        qint64 summarisedTo = -1;
    };

    bool fail(const QString &what, const QString &error);
    // A statement of a read or a write; a failure is kept as the last of its kind.
    bool execRead(QSqlQuery &q) const;
    bool execWrite(QSqlQuery &q);
    void writeWaiting();
    // One poll in one transaction; false, with nothing of it kept, when it failed.
    bool write(const Poll &poll);
    int pruneFailed();
    void forgetStatements();
    bool prepareSchema();
    qint64 siteId(const QString &siteLabel);
    // Brings the minute summaries up to the minute of a poll at `pcMs` (part of its transaction).
    bool summariseBefore(qint64 pcMs);
    bool summarise(qint64 fromMs, qint64 toMs);
    bool setSummarisedTo(qint64 ms);
    bool prepareChanges(QSqlQuery &q);
    bool recordChanges(qint64 site, qint64 pcMs, const QList<Reading> &readings);
    // After pruning: the summaries of minutes that no longer hold readings go, and the oldest
    // minute left is summed up again from what is left of it.
    bool pruneSummaries();
    std::vector<Bucket> bucketsOfMinutes(qint64 siteId, int channel, qint64 start, qint64 end, qint64 bucketMs,
                                         Qt::TimeSpec spec) const;

    QString m_path;
    QString m_connection;
    ProblemReport m_report;
    bool m_failed = false;
    mutable QString m_readProblem;
    QSqlError m_writeError;
    QList<Poll> m_waiting;
    bool m_reportedWaiting = false;
    bool m_reportedDropping = false;
    QTimer m_retry;
    // A poll's insert and the sites' keys are made once: preparing them anew for every poll
    // would cost as much as the insert itself.
    std::unique_ptr<QSqlQuery> m_insert;
    int m_insertRows = 0;
    std::unique_ptr<QSqlQuery> m_changeInsert;
    std::unique_ptr<QSqlQuery> m_begin;
    std::unique_ptr<QSqlQuery> m_commit;
    Memo m_memo;
};
