/*
 * Keeps each poll's channel readings in an SQLite database, together with per-minute summaries
 * (the minutes table) and the moments a channel's lamp, relays or alarm changed (the changes
 * table), and answers trend queries from them. record() queues a poll in m_waiting, and
 * writeWaiting() writes the queue oldest first, one BEGIN IMMEDIATE transaction per poll. A busy
 * database leaves the polls queued for the retry timer; any other write error fails the store,
 * after which isOpen() is false. Inside a write, summariseBefore() advances the summaries a step
 * and recordChanges() writes only states that differ from those remembered in m_memo, which is
 * restored on rollback. prune() removes the oldest readings in batches and trims the summaries and
 * changes to match.
 */
#include "HistoryStore.h"

#include "SqliteConnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <map>
#include <tuple>

namespace {

// A database another program holds must not stop the polling for long: a poll that would wait
// longer waits in memory instead.
constexpr int PollWaitMs = 200;

// Looks the connection up by name without opening it; a failed prepare is left in lastError(),
// which execRead() checks before it executes.
QSqlQuery prepared(const QString &connection, const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.prepare(sql);
    return query;
}

} // namespace

HistoryStore::HistoryStore(const QString &path, ProblemReport report, SqliteConnection::Access access)
    : m_path(path), m_report(std::move(report))
{
    // The retry timer repeats every RetryMs until writeWaiting() empties the queue and stops it.
    m_retry.setInterval(RetryMs);
    m_retry.callOnTimeout([this] { writeWaiting(); });
    // The object's address makes the connection name unique, so two stores in one process, even on
    // the same file, never share a connection.
    const QString name = QStringLiteral("history-%1").arg(quintptr(this));
    QString error;
    // On failure m_connection stays empty, so the destructor has no connection to close or remove.
    if (!SqliteConnection::open(name, path, access, error)) {
        fail(QStringLiteral("open"), error);
        return;
    }
    m_connection = name;
    // A reader prepares no schema and writes nothing; its summarisedTo only tells
    // bucketsOfMinutes() where the summed minutes end and raw readings must be used instead.
    if (access == SqliteConnection::Access::ReadOnly) {
        // A reader takes the summaries as far as they were made when it opened; without them
        // (a database of an earlier build) every bucket is summed from the readings.
        QSqlQuery q = prepared(m_connection, QStringLiteral("SELECT ms FROM progress WHERE name = 'minutes'"));
        if (q.exec() && q.next())
            m_memo.summarisedTo = q.value(0).toLongLong();
        return;
    }
    // Only a writer whose schema is ready gets the short wait, so a poll blocks at most PollWaitMs
    // before it is queued instead.
    if (prepareSchema())
        SqliteConnection::setBusyTimeout(m_connection, PollWaitMs);
}

HistoryStore::~HistoryStore()
{
    // Raising the busy timeout gives the queued polls one last, longer chance; whatever still
    // waits afterwards is reported as lost.
    if (isOpen() && !m_waiting.isEmpty()) {
        // The last chance for what waits: as long as a reader waits.
        SqliteConnection::setBusyTimeout(m_connection, SqliteConnection::PatientWaitMs);
        writeWaiting();
    }
    if (!m_waiting.isEmpty() && m_report)
        m_report(QStringLiteral("%1 polls could not be written to the readings history %2 and are lost.")
                     .arg(m_waiting.size())
                     .arg(m_path));
    // The kept statements go before the connection, because QSqlDatabase::removeDatabase expects
    // no query still to use it.
    forgetStatements();
    if (m_connection.isEmpty())
        return;
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

// The connection is closed but not removed, m_failed makes isOpen() false from here on, and the
// false result lets callers write return fail(...).
bool HistoryStore::fail(const QString &what, const QString &error)
{
    // The connection itself goes with the store: queries of the caller may still hold it.
    forgetStatements();
    m_retry.stop();
    if (!m_connection.isEmpty())
        QSqlDatabase::database(m_connection, false).close();
    m_failed = true;
    if (m_report)
        m_report(QStringLiteral("The readings history %1 cannot %2 (%3); polling goes on without it.")
                     .arg(m_path, what, error));
    return false;
}

void HistoryStore::forgetStatements()
{
    m_insert.reset();
    m_changeInsert.reset();
    m_begin.reset();
    m_commit.reset();
}

// m_readProblem is mutable so that const readers can record why a read failed.
bool HistoryStore::execRead(QSqlQuery &q) const
{
    // A statement that could not be prepared (a table missing) says why at its preparing.
    if (!q.lastError().isValid() && q.exec())
        return true;
    m_readProblem = q.lastError().text();
    return false;
}

// The error is kept so that writeWaiting() and pruneFailed() can tell a busy database, which is
// retried, from any other error, which fails the store.
bool HistoryStore::execWrite(QSqlQuery &q)
{
    if (q.exec())
        return true;
    m_writeError = q.lastError();
    return false;
}

bool HistoryStore::prepareSchema()
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // WAL lets readers in other programs keep reading while this writer writes; any statement that
    // fails here fails the whole store.
    for (const char *sql : {
             "PRAGMA journal_mode=WAL",
             "PRAGMA synchronous=NORMAL",
             // Polls rewrite the same few pages of each channel again and again: a longer log
             // carries them to the database file less often.
             "PRAGMA wal_autocheckpoint=8000",
             "CREATE TABLE IF NOT EXISTS sites (id INTEGER PRIMARY KEY, label TEXT NOT NULL UNIQUE)",
             // One row per channel and poll; the key keeps a channel's readings together in time order.
             "CREATE TABLE IF NOT EXISTS readings (site INTEGER NOT NULL, channel INTEGER NOT NULL, "
             "pc_ms INTEGER NOT NULL, unit_time TEXT NOT NULL, value REAL NOT NULL, status INTEGER NOT NULL, "
             "raise INTEGER NOT NULL, lower INTEGER NOT NULL, alarm INTEGER NOT NULL, "
             "PRIMARY KEY (site, channel, pc_ms)) WITHOUT ROWID",
             "CREATE INDEX IF NOT EXISTS readings_by_time ON readings (pc_ms)",
             "CREATE TABLE IF NOT EXISTS minutes (site INTEGER NOT NULL, channel INTEGER NOT NULL, "
             "minute_ms INTEGER NOT NULL, low REAL NOT NULL, high REAL NOT NULL, total REAL NOT NULL, "
             "count INTEGER NOT NULL, PRIMARY KEY (site, channel, minute_ms)) WITHOUT ROWID",
             "CREATE TABLE IF NOT EXISTS progress (name TEXT PRIMARY KEY, ms INTEGER NOT NULL)",
         }) {
        if (!q.exec(QString::fromLatin1(sql)))
            return fail(QStringLiteral("be opened"), q.lastError().text());
    }
    if (!prepareChanges(q))
        return fail(QStringLiteral("be opened"), q.lastError().text());
    // A database of an earlier build has readings without summaries: they are summed up from
    // its first minute on, a few minutes with each poll.
    if (!q.exec(QStringLiteral("SELECT COALESCE((SELECT ms FROM progress WHERE name = 'minutes'), "
                               "(SELECT MIN(pc_ms) / 60000 * 60000 FROM readings), -1)"))
        || !q.next())
        return fail(QStringLiteral("be opened"), q.lastError().text());
    // The stored progress wins; otherwise summing starts at the minute of the first reading (for
    // example, a first pc_ms of 125000 gives 120000); an empty database gives -1, and the first
    // poll then sets it.
    m_memo.summarisedTo = q.value(0).toLongLong();
    return true;
}

bool HistoryStore::prepareChanges(QSqlQuery &q)
{
    // Existence is checked first because CREATE TABLE IF NOT EXISTS cannot tell whether the
    // backfill from readings is still due; it must run only when the table is new.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'changes'")) || !q.next())
        return false;
    const bool existed = q.value(0).toInt() > 0;
    // Releases the SELECT's result before the same query object runs the DDL.
    q.finish();
    // The backfill compares each reading with the previous one of its site and channel using LAG;
    // it keeps a channel's first reading and every reading whose status, raise, lower or alarm
    // differs, while a change of value alone is not kept. The raise and lower columns are renamed
    // up and down so the outer filter can compare them with the lagged values.
    if (existed)
        return true;
    // One row for every moment a channel's lamp, relays or alarm changed; a database of an
    // earlier build gets them from its readings once.
    return q.exec(QStringLiteral("CREATE TABLE changes (site INTEGER NOT NULL, channel INTEGER NOT NULL, "
                                 "pc_ms INTEGER NOT NULL, value REAL NOT NULL, status INTEGER NOT NULL, "
                                 "raise INTEGER NOT NULL, lower INTEGER NOT NULL, alarm INTEGER NOT NULL, "
                                 "PRIMARY KEY (site, channel, pc_ms)) WITHOUT ROWID"))
           && q.exec(QStringLiteral(
               "INSERT INTO changes SELECT site, channel, pc_ms, value, status, up, down, alarm FROM ("
               "SELECT r.site, r.channel, r.pc_ms, r.value, r.status, r.raise AS up, r.lower AS down, r.alarm, "
               "LAG(r.status) OVER w AS ps, LAG(r.raise) OVER w AS pr, LAG(r.lower) OVER w AS pl, "
               "LAG(r.alarm) OVER w AS pa FROM readings r WINDOW w AS (PARTITION BY r.site, r.channel ORDER BY r.pc_ms)) "
               "WHERE ps IS NULL OR ps != status OR pr != up OR pl != down OR pa != alarm"));
}

// Only channels whose state differs from the last state remembered in m_memo get a row; after the
// store opens, nothing is remembered yet, so the first poll of each channel always writes one.
bool HistoryStore::recordChanges(qint64 site, qint64 pcMs, const QList<Reading> &readings)
{
    for (const Reading &r : readings) {
        // The site id is shifted above the channel's low eight bits, so each site and channel pair
        // gets its own key in lastStates.
        const qint64 key = site << 8 | (r.channel & 0xFF);
        // Packs the state into one int: status is bit 0, raise bit 1, lower bit 2, and the alarm's
        // low eight bits go from bit 3 up. For example, status on, lower on and alarm 5 give 1 | 4
        // | 40 = 45.
        const int state = (r.status ? 1 : 0) | (r.raise ? 2 : 0) | (r.lower ? 4 : 0) | (r.alarm & 0xFF) << 3;
        const auto last = m_memo.lastStates.constFind(key);
        if (last != m_memo.lastStates.cend() && *last == state)
            continue;
        // Prepared once and then kept until forgetStatements(); INSERT OR REPLACE lets a second
        // poll with the same pc_ms overwrite the row.
        if (!m_changeInsert) {
            m_changeInsert = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connection, false));
            m_changeInsert->prepare(QStringLiteral("INSERT OR REPLACE INTO changes (site, channel, pc_ms, value, status, "
                                                   "raise, lower, alarm) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        }
        QSqlQuery &insert = *m_changeInsert;
        insert.bindValue(0, site);
        insert.bindValue(1, r.channel);
        insert.bindValue(2, pcMs);
        insert.bindValue(3, r.value);
        insert.bindValue(4, int(r.status));
        insert.bindValue(5, int(r.raise));
        insert.bindValue(6, int(r.lower));
        insert.bindValue(7, r.alarm);
        if (!execWrite(insert))
            return false;
        // Remembered only after the row is written; if the transaction is rolled back, write()
        // restores the whole memo, so a lost row is never counted as stored.
        m_memo.lastStates.insert(key, state);
    }
    return true;
}

// Writes the progress row inside the caller's transaction and updates the memo only if that
// succeeds.
bool HistoryStore::setSummarisedTo(qint64 ms)
{
    QSqlQuery q = prepared(m_connection, QStringLiteral("INSERT OR REPLACE INTO progress (name, ms) VALUES ('minutes', ?)"));
    q.addBindValue(ms);
    if (!execWrite(q))
        return false;
    m_memo.summarisedTo = ms;
    return true;
}

// Sums the readings in [fromMs, toMs) into one row per site, channel and minute, so 125000 falls
// in minute 120000. REPLACE overwrites a minute that was summed before, for example after the
// clock went back, instead of adding to it.
bool HistoryStore::summarise(qint64 fromMs, qint64 toMs)
{
    QSqlQuery q = prepared(m_connection,
                           QStringLiteral("INSERT OR REPLACE INTO minutes (site, channel, minute_ms, low, high, total, count) "
                                          "SELECT site, channel, pc_ms / 60000 * 60000, MIN(value), MAX(value), "
                                          "SUM(value), COUNT(*) FROM readings WHERE pc_ms >= ? AND pc_ms < ? "
                                          "GROUP BY site, channel, pc_ms / 60000"));
    q.addBindValue(fromMs);
    q.addBindValue(toMs);
    return execWrite(q);
}

// Summing stops before the poll's own minute, since readings for that minute may still arrive.
bool HistoryStore::summariseBefore(qint64 pcMs)
{
    // A step at most, so that a long backlog never holds up one poll for long.
    constexpr qint64 MaxStepMs = 10 * MinuteMs;
    // minute is the start of the poll's minute, e.g. 125000 becomes 120000 when MinuteMs is 60000.
    const qint64 minute = pcMs - pcMs % MinuteMs;
    const qint64 summarisedTo = m_memo.summarisedTo;
    if (summarisedTo < 0)
        return setSummarisedTo(minute);
    // The clock went back: what follows that minute is summed up again as it comes.
    if (pcMs < summarisedTo)
        return setSummarisedTo(minute);
    if (summarisedTo == minute)
        return true;
    // At most MaxStepMs per poll. For example, with summarisedTo at 0:00 and a poll at 0:25:30,
    // [0:00, 0:10) is summed now and the rest with the following polls.
    const qint64 to = std::min(minute, summarisedTo + MaxStepMs);
    return summarise(summarisedTo, to) && setSummarisedTo(to);
}

bool HistoryStore::pruneSummaries()
{
    // Run with execWrite() because this happens inside prune()'s write transaction, where a
    // failure must reach pruneFailed().
    QSqlQuery oldest = prepared(m_connection, QStringLiteral("SELECT MIN(pc_ms) FROM readings"));
    if (!execWrite(oldest) || !oldest.next())
        return false;
    // No readings are left, so no summary or change can belong to any reading, and both tables are
    // emptied.
    if (oldest.value(0).isNull()) {
        QSqlQuery minutes = prepared(m_connection, QStringLiteral("DELETE FROM minutes"));
        QSqlQuery changes = prepared(m_connection, QStringLiteral("DELETE FROM changes"));
        return execWrite(minutes) && execWrite(changes);
    }
    const qint64 first = oldest.value(0).toLongLong();
    // The minute holding the oldest remaining reading is deleted too (<=) and summed again from
    // the readings still in it, so its summary no longer counts the pruned part. For example, with
    // a first reading at 125000, minute 120000 is rebuilt from the readings at 125000 and later.
    const qint64 firstMinute = first - first % MinuteMs;
    QSqlQuery gone = prepared(m_connection, QStringLiteral("DELETE FROM minutes WHERE minute_ms <= ?"));
    gone.addBindValue(firstMinute);
    // Changes before the first remaining reading are dropped; changes() starts from a reading
    // anyway.
    QSqlQuery goneChanges = prepared(m_connection, QStringLiteral("DELETE FROM changes WHERE pc_ms < ?"));
    goneChanges.addBindValue(first);
    if (!execWrite(gone) || !execWrite(goneChanges))
        return false;
    // A minute that is not yet summarised is left for summariseBefore() to sum later.
    return firstMinute >= m_memo.summarisedTo || summarise(firstMinute, firstMinute + MinuteMs);
}

qint64 HistoryStore::siteId(const QString &siteLabel)
{
    // Ids are cached in m_memo, so a rolled-back transaction also forgets an id whose insert was
    // undone.
    if (const auto known = m_memo.siteIds.constFind(siteLabel); known != m_memo.siteIds.cend())
        return *known;
    // INSERT OR IGNORE followed by SELECT means an existing label keeps its id and a new label
    // gets one, in both cases read back from the table.
    QSqlQuery insert = prepared(m_connection, QStringLiteral("INSERT OR IGNORE INTO sites (label) VALUES (?)"));
    insert.addBindValue(siteLabel);
    if (!execWrite(insert))
        return -1;
    QSqlQuery select = prepared(m_connection, QStringLiteral("SELECT id FROM sites WHERE label = ?"));
    select.addBindValue(siteLabel);
    if (!execWrite(select) || !select.next())
        return -1;
    const qint64 id = select.value(0).toLongLong();
    m_memo.siteIds.insert(siteLabel, id);
    return id;
}

bool HistoryStore::record(const QString &siteLabel, const QDateTime &pcTime, const QString &unitTime,
                          const QList<Reading> &readings)
{
    // A failed store takes no more polls and gives false.
    if (!isOpen())
        return false;
    // The queue never grows past MaxWaiting: the oldest poll gives way, and this is reported once
    // until the queue drains.
    if (m_waiting.size() >= MaxWaiting) {
        m_waiting.removeFirst();
        if (!m_reportedDropping && m_report)
            m_report(QStringLiteral("The readings history %1 has been held by another program for so long that the "
                                    "oldest of the %2 polls waiting for it are dropped.")
                         .arg(m_path)
                         .arg(MaxWaiting));
        m_reportedDropping = true;
    }
    // Appended before any write, so polls reach the database in the order they were taken.
    m_waiting.append({siteLabel, pcTime, unitTime, readings});
    // While polls wait, the retry writes them and this one after them, so that a long hold
    // costs each poll no wait of its own.
    if (!m_retry.isActive())
        writeWaiting();
    // True also while the poll only waits in the queue; false once this or an earlier write failed
    // the store.
    return isOpen();
}

void HistoryStore::writeWaiting()
{
    // Stops at the first poll that fails, so the ones behind it never overtake it.
    while (!m_waiting.isEmpty() && write(m_waiting.constFirst()))
        m_waiting.removeFirst();
    if (m_waiting.isEmpty()) {
        m_retry.stop();
        m_reportedWaiting = false;
        m_reportedDropping = false;
        return;
    }
    // Only a busy database is worth retrying; any other error drops the queue and fails the store.
    if (!SqliteConnection::isBusy(m_writeError)) {
        m_waiting.clear();
        fail(QStringLiteral("be written"), m_writeError.text());
        return;
    }
    // The first busy failure starts the retry timer and is reported once; both flags reset when
    // the queue drains.
    if (!m_retry.isActive())
        m_retry.start();
    if (!m_reportedWaiting && m_report)
        m_report(QStringLiteral("The readings history %1 is held by another program (%2); polls wait in memory and "
                                "are written as soon as it is free.")
                     .arg(m_path, m_writeError.text()));
    m_reportedWaiting = true;
}

bool HistoryStore::write(const Poll &poll)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // The statements are prepared on first use and kept; forgetStatements() drops them before the
    // connection closes.
    if (!m_begin) {
        // The write lock first, so that the wait for another program's lock comes before any of
        // the poll's work.
        m_begin = std::make_unique<QSqlQuery>(db);
        m_begin->prepare(QStringLiteral("BEGIN IMMEDIATE"));
        m_commit = std::make_unique<QSqlQuery>(db);
        m_commit->prepare(QStringLiteral("COMMIT"));
    }
    // BEGIN IMMEDIATE takes the write lock at once, so the busy timeout is spent here, before the
    // site id, summaries or readings do any work.
    if (!execWrite(*m_begin))
        return false;
    m_begin->finish();
    // The memo's site ids, last states and summary progress all change inside the transaction, so
    // a rollback must also put them back to this copy.
    const Memo before = m_memo;
    const auto rollBack = [&] {
        db.rollback();
        m_memo = before;
        return false;
    };
    const qint64 site = siteId(poll.siteLabel);
    const qint64 pcMs = poll.pcTime.toMSecsSinceEpoch();
    // Summaries are advanced before the insert; they cover only minutes before this poll's, so
    // they never need its readings.
    if (site < 0 || !summariseBefore(pcMs))
        return rollBack();
    // The whole poll is one statement: a statement a reading would cost more than the reading.
    const int rows = int(poll.readings.size());
    // One INSERT with a tuple per reading is cached per row count and rebuilt when a poll brings a
    // different number of readings, for example a last group with fewer channels.
    if (!m_insert || m_insertRows != rows) {
        QStringList tuples;
        for (int i = 0; i < rows; ++i)
            tuples << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?)");
        m_insert = std::make_unique<QSqlQuery>(db);
        m_insertRows = rows;
        m_insert->prepare(QStringLiteral("INSERT OR REPLACE INTO readings (site, channel, pc_ms, unit_time, value, "
                                         "status, raise, lower, alarm) VALUES ")
                          + tuples.join(QStringLiteral(", ")));
    }
    QSqlQuery &insert = *m_insert;
    // A null unit time is stored as an empty string, because unit_time is NOT NULL.
    const QString unitText = poll.unitTime.isNull() ? QString(QLatin1String("")) : poll.unitTime;
    for (int i = 0; i < rows; ++i) {
        const Reading &r = poll.readings[i];
        // Each tuple takes nine placeholders, so reading i binds at i * 9; eight readings bind 72
        // values.
        const int at = i * 9;
        insert.bindValue(at, site);
        insert.bindValue(at + 1, r.channel);
        insert.bindValue(at + 2, pcMs);
        insert.bindValue(at + 3, unitText);
        insert.bindValue(at + 4, r.value);
        insert.bindValue(at + 5, int(r.status));
        insert.bindValue(at + 6, int(r.raise));
        insert.bindValue(at + 7, int(r.lower));
        insert.bindValue(at + 8, r.alarm);
    }
    // A poll without readings skips the insert, whose statement would have no tuples, and only
    // advances summaries and commits.
    if (rows > 0 && !execWrite(insert))
        return rollBack();
    insert.finish();
    // The changes go in the same transaction, so a poll is stored with its changes or not at all.
    if (!recordChanges(site, pcMs, poll.readings) || !execWrite(*m_commit))
        return rollBack();
    m_commit->finish();
    return true;
}

// Sorted by label; empty when the store is closed or the read fails, with the reason in
// readProblem().
QStringList HistoryStore::sites() const
{
    QStringList labels;
    if (!isOpen())
        return labels;
    QSqlQuery q = prepared(m_connection, QStringLiteral("SELECT label FROM sites ORDER BY label"));
    if (execRead(q)) {
        while (q.next())
            labels << q.value(0).toString();
    }
    return labels;
}

// The span is half-open [from, to) and ordered by time; times come back in from's time spec.
// SQLite treats a negative LIMIT as no limit.
std::vector<HistoryStore::Row> HistoryStore::readings(const QString &siteLabel, int channel, const QDateTime &from,
                                                       const QDateTime &to, int limit) const
{
    std::vector<Row> rows;
    if (!isOpen())
        return rows;
    QSqlQuery q = prepared(m_connection,
                           QStringLiteral("SELECT r.pc_ms, r.unit_time, r.value, r.status, r.raise, r.lower, r.alarm "
                                          "FROM readings r JOIN sites s ON s.id = r.site WHERE s.label = ? "
                                          "AND r.channel = ? AND r.pc_ms >= ? AND r.pc_ms < ? ORDER BY r.pc_ms LIMIT ?"));
    q.addBindValue(siteLabel);
    q.addBindValue(channel);
    q.addBindValue(from.toMSecsSinceEpoch());
    q.addBindValue(to.toMSecsSinceEpoch());
    q.addBindValue(limit);
    q.setForwardOnly(true);
    if (!execRead(q))
        return rows;
    while (q.next()) {
        Row row;
        row.time = QDateTime::fromMSecsSinceEpoch(q.value(0).toLongLong(), from.timeSpec());
        row.unitTime = q.value(1).toString();
        row.reading = {channel, q.value(2).toDouble(), q.value(3).toBool(), q.value(4).toBool(), q.value(5).toBool(),
                       q.value(6).toInt()};
        rows.push_back(row);
    }
    return rows;
}

// Only buckets that hold readings are returned, each labelled with its start, counted from `from`;
// an unknown site gives an empty result.
std::vector<HistoryStore::Bucket> HistoryStore::buckets(const QString &siteLabel, int channel, const QDateTime &from,
                                                         const QDateTime &to, qint64 bucketMs) const
{
    std::vector<Bucket> result;
    if (!isOpen() || bucketMs <= 0)
        return result;
    QSqlQuery site = prepared(m_connection, QStringLiteral("SELECT id FROM sites WHERE label = ?"));
    site.addBindValue(siteLabel);
    if (!execRead(site) || !site.next())
        return result;
    const qint64 siteId = site.value(0).toLongLong();
    site.finish();
    // With minute-aligned widths and start, the per-minute summaries can answer the query instead
    // of the raw readings.
    if (bucketMs % MinuteMs == 0 && from.toMSecsSinceEpoch() % MinuteMs == 0)
        return bucketsOfMinutes(siteId, channel, from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch(), bucketMs,
                                from.timeSpec());
    // Grouping the span's readings by their bucket number would copy all of them into a sort;
    // under the primary key a channel's readings already lie in time order, so each bucket is one
    // range of the key, summed up where it lies.
    QSqlQuery bucket = prepared(m_connection,
                                QStringLiteral("SELECT MIN(value), MAX(value), AVG(value), COUNT(*) FROM readings "
                                               "WHERE site = ? AND channel = ? AND pc_ms >= ? AND pc_ms < ?"));
    // After an empty bucket the next reading is looked up, so that a gap of many buckets costs
    // one step.
    QSqlQuery next = prepared(m_connection,
                              QStringLiteral("SELECT MIN(pc_ms) FROM readings WHERE site = ? AND channel = ? "
                                             "AND pc_ms >= ? AND pc_ms < ?"));
    // The bucket and the next-reading queries share the same four parameters in the same order.
    const auto bindRange = [siteId, channel](QSqlQuery &q, qint64 begin, qint64 last) {
        q.bindValue(0, siteId);
        q.bindValue(1, channel);
        q.bindValue(2, begin);
        q.bindValue(3, last);
    };
    const qint64 start = from.toMSecsSinceEpoch();
    const qint64 end = to.toMSecsSinceEpoch();
    // When a query fails, the buckets found so far are returned.
    for (qint64 cursor = start; cursor < end;) {
        // After a jump the cursor may fall inside a bucket; the index finds that bucket's start,
        // and since nothing lies before the cursor, the range [cursor, bucketEnd) still holds all
        // of the bucket's readings.
        const qint64 index = (cursor - start) / bucketMs;
        const qint64 bucketStart = start + index * bucketMs;
        // A bucket wider than what is left of the span ends with the span (and never overflows).
        const qint64 bucketEnd = bucketMs < end - bucketStart ? bucketStart + bucketMs : end;
        // For example, with start 0, a width of 5000 and readings at 1000 and 60000: [0, 5000)
        // counts one; [5000, 10000) is empty, the lookup jumps to 60000, and that reading falls in
        // the bucket labelled 60000.
        bindRange(bucket, cursor, bucketEnd);
        if (!execRead(bucket) || !bucket.next())
            return result;
        const int count = bucket.value(3).toInt();
        if (count > 0) {
            result.push_back({QDateTime::fromMSecsSinceEpoch(bucketStart, from.timeSpec()), bucket.value(0).toDouble(),
                              bucket.value(1).toDouble(), bucket.value(2).toDouble(), count});
        }
        bucket.finish();
        cursor = bucketEnd;
        // An empty bucket is followed by a single lookup of the next reading, so the loop does not
        // step through every empty bucket in a gap.
        if (count == 0 && cursor < end) {
            bindRange(next, cursor, end);
            if (!execRead(next) || !next.next() || next.value(0).isNull())
                return result;
            cursor = next.value(0).toLongLong();
            next.finish();
        }
    }
    return result;
}

std::vector<HistoryStore::Change> HistoryStore::changes(const QString &siteLabel, int channel, const QDateTime &from,
                                                         const QDateTime &to, int limit) const
{
    std::vector<Change> result;
    if (!isOpen() || limit <= 0)
        return result;
    // The state the span begins with is its first reading; what changed after it is in the
    // table of changes, so a long span is not read reading by reading.
    const std::vector<Row> first = readings(siteLabel, channel, from, to, 1);
    // With no reading in the span there is no starting state, so nothing is returned.
    if (first.empty())
        return result;
    // The first reading gives the starting state; the rest come from the changes table strictly
    // after it.
    result.push_back({first.front().time, first.front().reading});
    QSqlQuery q = prepared(m_connection,
                           QStringLiteral("SELECT c.pc_ms, c.value, c.status, c.raise, c.lower, c.alarm FROM changes c "
                                          "JOIN sites s ON s.id = c.site WHERE s.label = ? AND c.channel = ? "
                                          "AND c.pc_ms > ? AND c.pc_ms < ? ORDER BY c.pc_ms LIMIT ?"));
    q.addBindValue(siteLabel);
    q.addBindValue(channel);
    q.addBindValue(first.front().time.toMSecsSinceEpoch());
    q.addBindValue(to.toMSecsSinceEpoch());
    // One place goes to the first reading, so the result never holds more than limit entries.
    q.addBindValue(limit - 1);
    q.setForwardOnly(true);
    if (!execRead(q))
        return result;
    while (q.next()) {
        result.push_back({QDateTime::fromMSecsSinceEpoch(q.value(0).toLongLong(), from.timeSpec()),
                          {channel, q.value(1).toDouble(), q.value(2).toBool(), q.value(3).toBool(),
                           q.value(4).toBool(), q.value(5).toInt()}});
    }
    return result;
}

// Removes at most limit readings older than before, oldest first, and gives their number; it gives
// -1 when the store is closed, busy or failing.
int HistoryStore::prune(const QDateTime &before, int limit)
{
    if (!isOpen())
        return -1;
    // The time index finds the oldest rows; the key deletes them.
    QSqlQuery q = prepared(m_connection,
                           QStringLiteral("DELETE FROM readings WHERE (site, channel, pc_ms) IN (SELECT site, channel, "
                                          "pc_ms FROM readings WHERE pc_ms < ? ORDER BY pc_ms LIMIT ?)"));
    q.addBindValue(before.toMSecsSinceEpoch());
    // The subselect ordered by pc_ms uses the time index to find the batch; the outer DELETE
    // removes it by primary key.
    q.addBindValue(limit);
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // A write transaction of its own, so the summaries and changes are trimmed together with the
    // readings.
    QSqlQuery begin = prepared(m_connection, QStringLiteral("BEGIN IMMEDIATE"));
    if (!execWrite(begin))
        return pruneFailed();
    begin.finish();
    if (!execWrite(q)) {
        db.rollback();
        return pruneFailed();
    }
    // Read before finish() releases the statement.
    const int removed = q.numRowsAffected();
    q.finish();
    QSqlQuery commit = prepared(m_connection, QStringLiteral("COMMIT"));
    // Summaries are trimmed only when readings went; a failure here or at COMMIT undoes the whole
    // batch.
    if ((removed > 0 && !pruneSummaries()) || !execWrite(commit)) {
        db.rollback();
        return pruneFailed();
    }
    return removed;
}

int HistoryStore::pruneFailed()
{
    // Another program holding the database only puts the step off to the next one.
    if (!SqliteConnection::isBusy(m_writeError))
        fail(QStringLiteral("be pruned"), m_writeError.text());
    return -1;
}

// The summaries cover minutes before summarisedTo, and the readings cover the rest; both are
// grouped under the same bucket index, (time - start) / bucketMs.
std::vector<HistoryStore::Bucket> HistoryStore::bucketsOfMinutes(qint64 siteId, int channel, qint64 start, qint64 end,
                                                                  qint64 bucketMs, Qt::TimeSpec spec) const
{
    struct Sum
    {
        double low = 0;
        double high = 0;
        double total = 0;
        qint64 count = 0;
    };
    // The map keeps buckets in index order and joins a bucket that straddles the boundary between
    // summaries and readings.
    std::map<qint64, Sum> sums;
    const auto add = [&sums](QSqlQuery &q) {
        while (q.next()) {
            const Sum part{q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toLongLong()};
            const auto [it, fresh] = sums.try_emplace(q.value(0).toLongLong(), part);
            // Merging keeps the extremes and adds totals and counts, so the mean is weighted by
            // readings, not by minutes.
            if (!fresh) {
                Sum &s = it->second;
                s.low = std::min(s.low, part.low);
                s.high = std::max(s.high, part.high);
                s.total += part.total;
                s.count += part.count;
            }
        }
    };
    // The summed-up minutes, then the readings of the minutes not summed up yet.
    const qint64 endMinute = end - end % MinuteMs;
    // For example, with start 0, end 630000 and summarisedTo 480000, minutes cover [0, 480000) and
    // readings [480000, 630000); a summarisedTo of -1 clamps to start, and every bucket comes from
    // the readings.
    const qint64 summarisedEnd = std::max(start, std::min(endMinute, m_memo.summarisedTo));
    QSqlQuery minutes = prepared(m_connection,
                                 QStringLiteral("SELECT (minute_ms - ?) / ? AS b, MIN(low), MAX(high), SUM(total), SUM(count) "
                                                "FROM minutes WHERE site = ? AND channel = ? AND minute_ms >= ? "
                                                "AND minute_ms < ? GROUP BY b"));
    QSqlQuery recent = prepared(m_connection,
                                QStringLiteral("SELECT (pc_ms - ?) / ? AS b, MIN(value), MAX(value), SUM(value), COUNT(*) "
                                               "FROM readings WHERE site = ? AND channel = ? AND pc_ms >= ? "
                                               "AND pc_ms < ? GROUP BY b"));
    // A range that is empty after clamping runs no query.
    for (auto [q, rangeStart, rangeEnd] : {std::tuple{&minutes, start, summarisedEnd}, std::tuple{&recent, summarisedEnd, end}}) {
        if (rangeStart >= rangeEnd)
            continue;
        // The same six values fit both statements: bucket origin, width, site, channel and the
        // range.
        for (const QVariant &v : {QVariant(start), QVariant(bucketMs), QVariant(siteId), QVariant(channel),
                                  QVariant(rangeStart), QVariant(rangeEnd)})
            q->addBindValue(v);
        q->setForwardOnly(true);
        // Unlike buckets(), a failed read gives no partial result, since a bucket could be missing
        // half of its sums.
        if (!execRead(*q))
            return {};
        add(*q);
    }
    std::vector<Bucket> result;
    result.reserve(sums.size());
    for (const auto &[index, s] : sums) {
        result.push_back({QDateTime::fromMSecsSinceEpoch(start + index * bucketMs, spec), s.low, s.high,
                          s.total / double(s.count), int(s.count)});
    }
    return result;
}
