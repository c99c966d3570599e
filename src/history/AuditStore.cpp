/*
 * Keeps an audit trail in SQLite as a hash chain: each record stores the digest of the record
 * before it and its own SHA-256 digest over that digest, its id and every field. The audit_chain
 * table holds two rows, 'start' (the first kept id and the digest it follows) and 'end' (the last
 * id and its digest). append queues a record in memory and write adds it under BEGIN IMMEDIATE,
 * reading 'end', inserting and moving 'end' in one transaction; records that cannot be written
 * wait in m_waiting and the retry timer tries them again until they go, or the destructor reports
 * them lost. verify walks the table in id order inside one read transaction, and prune deletes old
 * records and moves 'start' so the chain still checks.
 */
#include "AuditStore.h"

#include "AccessLevels.h"
#include "Clock.h"
#include "HistoryCsv.h"
#include "OptionDays.h"
#include "SqliteConnection.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtEndian>
#include <algorithm>

namespace {

// The digest the first record of a new trail follows.
const QByteArray Genesis(64, '0');

// Another program appending holds the lock for a moment only; a longer hold is waited out by
// the retry timer, not by the event loop standing still.
constexpr int AppendWaitMs = 200;

// One row of audit_chain: a record id and the hex digest tied to it.
struct ChainPoint
{
    qint64 id = 0;
    QByteArray digest;
};

// Returns false when the row is missing as well as on an SQL error, leaving point unchanged.
// finish() releases the result set so the same query object can run the next statement.
bool readChainPoint(QSqlQuery &q, const char *name, ChainPoint &point)
{
    if (!q.prepare(QStringLiteral("SELECT id, digest FROM audit_chain WHERE name = ?")))
        return false;
    q.addBindValue(QString::fromLatin1(name));
    if (!q.exec() || !q.next())
        return false;
    point.id = q.value(0).toLongLong();
    point.digest = q.value(1).toString().toLatin1();
    q.finish();
    return true;
}

// The row has to exist already, since this only updates; prepareSchema inserts both rows.
bool writeChainPoint(QSqlQuery &q, const char *name, const ChainPoint &point)
{
    q.prepare(QStringLiteral("UPDATE audit_chain SET id = ?, digest = ? WHERE name = ?"));
    q.addBindValue(point.id);
    q.addBindValue(QString::fromLatin1(point.digest));
    q.addBindValue(QString::fromLatin1(name));
    return q.exec();
}

void addField(QCryptographicHash &hash, const QByteArray &field)
{
    // Each field carries its length, so that no shift of text between fields keeps the digest.
    char length[4];
    // The length goes first as four big-endian bytes: the 3-byte field 'abc' is hashed as 00 00 00
    // 03 followed by the bytes of 'abc'.
    qToBigEndian(quint32(field.size()), length);
    hash.addData(QByteArrayView(length, 4));
    hash.addData(field);
}

// A text column's value: SQL's NULL never stands for an empty field.
QVariant text(const QString &value)
{
    // A null QString becomes an empty one, which the NOT NULL text columns accept. digest hashes
    // null and empty alike (both give empty UTF-8), so the stored record still verifies.
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

// The order of these ten columns is the order recordAt reads by index and write binds values in;
// verify's previous and digest follow at indexes 10 and 11.
const char *const Columns = "id, utc_ms, local_time, user, level, site, link, action, parameters, result";

// One read transaction over several statements: what another program appends meanwhile is not
// half seen (the chain's end read before a record that follows it).
struct ReadSnapshot
{
    explicit ReadSnapshot(QSqlDatabase database) : db(std::move(database)) { db.transaction(); }
    // The transaction only reads, so it is always rolled back; db is a handle to the store's named
    // connection.
    ~ReadSnapshot() { db.rollback(); }
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;
    QSqlDatabase db;
};

// A record from the first ten columns of a query over `Columns`.
AuditStore::Record recordAt(const QSqlQuery &q)
{
    AuditStore::Record r;
    r.id = q.value(0).toLongLong();
    // utc is rebuilt from the stored milliseconds as UTC, while localTime is the text exactly as
    // written.
    r.utc = QDateTime::fromMSecsSinceEpoch(q.value(1).toLongLong(), Qt::UTC);
    r.localTime = q.value(2).toString();
    r.entry.user = q.value(3).toString();
    r.entry.level = q.value(4).toInt();
    r.entry.site = q.value(5).toString();
    r.entry.link = q.value(6).toString();
    r.entry.action = q.value(7).toString();
    r.entry.parameters = q.value(8).toString();
    r.entry.result = q.value(9).toString();
    return r;
}

} // namespace

int AuditStore::retentionDays(const QString &optionsFile)
{
    return OptionDays::read(optionsFile, QStringLiteral("AuditDays"), DefaultDays, MaxDays);
}

void AuditStore::setRetentionDays(const QString &optionsFile, int days)
{
    OptionDays::write(optionsFile, QStringLiteral("AuditDays"), days, MaxDays);
}

// The connection name carries this object's address, so several stores can be open at once without
// sharing a Qt connection. If opening fails, m_connection stays empty and fail marks the store
// failed. The retry timer is set up first, before any early return, so a queued record always has
// it; the short busy timeout is set only once the schema is ready.
AuditStore::AuditStore(const QString &path, const Clock &clock, ProblemReport report, SqliteConnection::Access access)
    : m_path(path), m_clock(clock), m_report(std::move(report))
{
    m_retry.setInterval(RetryMs);
    m_retry.callOnTimeout([this] { writeWaiting(); });
    const QString name = QStringLiteral("audit-%1").arg(quintptr(this));
    QString error;
    if (!SqliteConnection::open(name, path, access, error)) {
        fail(QStringLiteral("be opened"), error);
        return;
    }
    m_connection = name;
    // A reader leaves the tables to the writers.
    if (access == SqliteConnection::Access::ReadWrite && prepareSchema())
        SqliteConnection::setBusyTimeout(m_connection, AppendWaitMs);
}

AuditStore::~AuditStore()
{
    if (isOpen() && !m_waiting.isEmpty()) {
        // The last chance for what waits: as long as a reader waits.
        SqliteConnection::setBusyTimeout(m_connection, SqliteConnection::PatientWaitMs);
        writeWaiting();
    }
    // Anything still waiting is reported as lost, since m_waiting lives only in memory.
    if (!m_waiting.isEmpty() && m_report)
        m_report(QStringLiteral("%1 audit records could not be written to %2 and are lost.")
                     .arg(m_waiting.size())
                     .arg(m_path));
    if (m_connection.isEmpty())
        return;
    // The temporary handle is gone by the time removeDatabase runs, so no handle to the connection
    // is left open when it is removed.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

// Closes the connection and sets m_failed, then reports one message built from the path, the
// phrase and the error, for example 'The audit trail <path> cannot be opened (<error>).'. It
// returns false so callers can return its result.
bool AuditStore::fail(const QString &what, const QString &error)
{
    if (!m_connection.isEmpty())
        QSqlDatabase::database(m_connection, false).close();
    m_failed = true;
    if (m_report)
        m_report(QStringLiteral("The audit trail %1 cannot %2 (%3).").arg(m_path, what, error));
    return false;
}

bool AuditStore::execRead(QSqlQuery &q) const
{
    // A statement that could not be prepared (a table missing) says why at its preparing.
    if (!q.lastError().isValid() && q.exec())
        return true;
    // The error text is kept in m_readProblem, which the const readers can set, for the caller to
    // show.
    m_readProblem = q.lastError().text();
    return false;
}

// WAL lets other connections read while one writes. The two chain rows are inserted only if
// missing, so an existing trail keeps its start and end. A new trail expects id 1 after Genesis
// and ends at id 0 with Genesis, which verify accepts for an empty table: expectedId - 1 is 0 and
// the digest is still Genesis.
bool AuditStore::prepareSchema()
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    for (const char *sql : {
             "PRAGMA journal_mode=WAL",
             "CREATE TABLE IF NOT EXISTS audit (id INTEGER PRIMARY KEY, utc_ms INTEGER NOT NULL, "
             "local_time TEXT NOT NULL, user TEXT NOT NULL, level INTEGER NOT NULL, site TEXT NOT NULL, "
             "link TEXT NOT NULL, action TEXT NOT NULL, parameters TEXT NOT NULL, result TEXT NOT NULL, "
             "previous TEXT NOT NULL, digest TEXT NOT NULL)",
             "CREATE INDEX IF NOT EXISTS audit_by_time ON audit (utc_ms)",
             // 'start': the first kept record and the digest it follows; 'end': the last record
             // and its digest, so that removing the newest records is seen too.
             "CREATE TABLE IF NOT EXISTS audit_chain (name TEXT PRIMARY KEY, id INTEGER NOT NULL, "
             "digest TEXT NOT NULL)",
         }) {
        if (!q.exec(QString::fromLatin1(sql)))
            return fail(QStringLiteral("be opened"), q.lastError().text());
    }
    for (const auto &[name, id] : {std::pair{"start", 1}, std::pair{"end", 0}}) {
        q.prepare(QStringLiteral("INSERT OR IGNORE INTO audit_chain (name, id, digest) VALUES (?, ?, ?)"));
        q.addBindValue(QString::fromLatin1(name));
        q.addBindValue(id);
        q.addBindValue(QString::fromLatin1(Genesis));
        if (!q.exec())
            return fail(QStringLiteral("be opened"), q.lastError().text());
    }
    return true;
}

// Hashes the previous digest, the id, the time in milliseconds and every field in a fixed order,
// each prefixed with its length, and returns the 64-character hex form. write stores this and
// verify recomputes it, so any change to the fields or their order makes every existing record
// fail verify.
QByteArray AuditStore::digest(const QByteArray &previous, qint64 id, const Record &record)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    addField(hash, previous);
    addField(hash, QByteArray::number(id));
    addField(hash, QByteArray::number(record.utc.toMSecsSinceEpoch()));
    addField(hash, record.localTime.toUtf8());
    addField(hash, record.entry.user.toUtf8());
    addField(hash, QByteArray::number(record.entry.level));
    addField(hash, record.entry.site.toUtf8());
    addField(hash, record.entry.link.toUtf8());
    addField(hash, record.entry.action.toUtf8());
    addField(hash, record.entry.parameters.toUtf8());
    addField(hash, record.entry.result.toUtf8());
    return hash.result().toHex();
}

void AuditStore::append(const AuditEntry &entry)
{
    // An entry without its own time takes the clock's. The UTC time and the local time text are
    // both fixed now, so a later retry does not change them; the id stays 0 until write takes the
    // next one from 'end'. When the store is not open the record only waits.
    const QDateTime at = entry.at.isValid() ? entry.at : m_clock.now();
    m_waiting.append({0, at.toUTC(), at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), entry});
    if (isOpen())
        writeWaiting();
}

void AuditStore::writeWaiting()
{
    QString error;
    // Writes in queue order and stops at the first failure, so records never enter the chain out
    // of order.
    while (!m_waiting.isEmpty() && write(m_waiting.first(), error))
        m_waiting.removeFirst();
    if (m_waiting.isEmpty()) {
        m_retry.stop();
        m_reportedWaiting = false;
        return;
    }
    if (!m_retry.isActive())
        m_retry.start();
    // The problem is reported once per spell of waiting: m_reportedWaiting is cleared only when
    // the queue empties.
    if (!m_reportedWaiting && m_report) {
        m_reportedWaiting = true;
        m_report(QStringLiteral("The audit trail %1 cannot be written just now (%2); %3 records wait in memory and are "
                                "tried again every second.")
                     .arg(m_path, error)
                     .arg(m_waiting.size()));
    }
}

bool AuditStore::write(const Record &pending, QString &error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    // The write lock comes first, so that no other program appends between reading the last
    // digest and adding the record that follows it.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        error = q.lastError().text();
        return false;
    }
    ChainPoint end;
    bool written = readChainPoint(q, "end", end);
    if (written) {
        // The new id follows 'end': with 'end' at id 41 the record gets 42, stores 41's digest as
        // previous, and 'end' moves to 42 with the new digest.
        const qint64 id = end.id + 1;
        const QByteArray own = digest(end.digest, id, pending);
        q.prepare(QStringLiteral("INSERT INTO audit (%1, previous, digest) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(QLatin1String(Columns)));
        for (const QVariant &v : {QVariant(id), QVariant(pending.utc.toMSecsSinceEpoch()), text(pending.localTime),
                                  text(pending.entry.user), QVariant(pending.entry.level), text(pending.entry.site),
                                  text(pending.entry.link), text(pending.entry.action), text(pending.entry.parameters),
                                  text(pending.entry.result), QVariant(QString::fromLatin1(end.digest)),
                                  QVariant(QString::fromLatin1(own))})
            q.addBindValue(v);
        written = q.exec() && writeChainPoint(q, "end", {id, own});
    }
    if (written && q.exec(QStringLiteral("COMMIT")))
        return true;
    // Any failure rolls back both the insert and the move of 'end', so the table and the chain
    // rows never disagree, and the record stays queued for the next try.
    error = q.lastError().text();
    q.exec(QStringLiteral("ROLLBACK"));
    return false;
}

std::vector<AuditStore::Record> AuditStore::records() const
{
    return records(Filter());
}

// Each filter field that is set adds one condition, joined with AND; from is inclusive and to
// exclusive, and an id of 0 means any id. With newest at n the query takes the n highest ids in
// descending order and the result is reversed, so the newest n come back oldest first; 0 gives
// none and a negative value means no limit.
std::vector<AuditStore::Record> AuditStore::records(const Filter &filter) const
{
    std::vector<Record> out;
    if (!isOpen())
        return out;
    QStringList where;
    QVariantList values;
    const auto add = [&](const char *condition, const QVariant &value) {
        where << QString::fromLatin1(condition);
        values << value;
    };
    if (!filter.site.isEmpty())
        add("site = ?", filter.site);
    if (!filter.user.isEmpty())
        add("user = ?", filter.user);
    if (!filter.action.isEmpty())
        add("action = ?", filter.action);
    if (filter.from.isValid())
        add("utc_ms >= ?", filter.from.toMSecsSinceEpoch());
    if (filter.to.isValid())
        add("utc_ms < ?", filter.to.toMSecsSinceEpoch());
    if (filter.id != 0)
        add("id = ?", filter.id);
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    const bool limited = filter.newest >= 0;
    q.prepare(QStringLiteral("SELECT %1 FROM audit%2 ORDER BY id%3")
                  .arg(QLatin1String(Columns),
                       where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")),
                       limited ? QStringLiteral(" DESC LIMIT ?") : QString()));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (limited)
        q.addBindValue(filter.newest);
    if (!execRead(q))
        return out;
    while (q.next())
        out.push_back(recordAt(q));
    if (limited)
        std::reverse(out.begin(), out.end());
    return out;
}

QStringList AuditStore::distinct(const char *column) const
{
    QStringList out;
    if (!isOpen())
        return out;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // The column is one of this class's own names, never outside text.
    q.prepare(QStringLiteral("SELECT DISTINCT %1 FROM audit WHERE %1 != '' ORDER BY %1").arg(QLatin1String(column)));
    if (execRead(q))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

QStringList AuditStore::sites() const
{
    return distinct("site");
}
QStringList AuditStore::users() const
{
    return distinct("user");
}
QStringList AuditStore::actions() const
{
    return distinct("action");
}

// Walks every record in id order inside one read snapshot, expecting ids to run on from 'start'
// without gaps and each stored previous digest to equal the digest before it. For example, with
// start at 5 and rows 5 and 7, record 5 checks, then 7 is above the expected 6, so 6 is reported
// missing. After the last row, the id and digest reached must equal 'end', which catches removed
// newest records.
AuditStore::Verification AuditStore::verify() const
{
    Verification v;
    // Marks v broken and returns a copy, so each failing check can return it directly; v.records
    // keeps the count of records that checked before the break.
    const auto broken = [&v](qint64 id, const QString &reason) {
        v.intact = false;
        v.brokenId = id;
        v.reason = reason;
        return v;
    };
    if (!isOpen())
        return broken(0, QStringLiteral("the audit trail cannot be read"));
    const ReadSnapshot snapshot(QSqlDatabase::database(m_connection, false));
    QSqlQuery q(snapshot.db);
    ChainPoint start;
    ChainPoint end;
    if (!readChainPoint(q, "start", start) || !readChainPoint(q, "end", end)) {
        if (q.lastError().isValid())
            m_readProblem = q.lastError().text();
        return broken(0, QStringLiteral("the start or end of the chain is missing"));
    }
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1, previous, digest FROM audit ORDER BY id").arg(QLatin1String(Columns)));
    if (!execRead(q))
        return broken(0, q.lastError().text());
    qint64 expectedId = start.id;
    QByteArray expectedPrevious = start.digest;
    while (q.next()) {
        const Record r = recordAt(q);
        const qint64 id = r.id;
        if (id != expectedId)
            return broken(expectedId,
                          id > expectedId ? QStringLiteral("the record is missing")
                                          : QStringLiteral("a record lies before the start of the chain"));
        const QByteArray previous = q.value(10).toString().toLatin1();
        const QByteArray own = q.value(11).toString().toLatin1();
        if (previous != expectedPrevious)
            return broken(id, QStringLiteral("it does not follow the digest of the record before"));
        if (digest(previous, id, r) != own)
            return broken(id, QStringLiteral("its fields do not match its digest"));
        ++v.records;
        ++expectedId;
        expectedPrevious = own;
    }
    // expectedId - 1 is the last id checked, or start.id - 1 when the table is empty.
    if (expectedId - 1 != end.id || expectedPrevious != end.digest)
        return broken(expectedId, QStringLiteral("the newest records are missing"));
    return v;
}

// Under the write lock, makes the first record at or after before the new start, keeping its id
// and its stored previous digest so verify still links it. If no record is that new, start becomes
// end.id + 1 with end's digest: every record goes and the empty chain still verifies. 'start'
// moves only when something was deleted. Returns the number removed, or -1 with everything rolled
// back.
int AuditStore::prune(const QDateTime &before)
{
    if (!isOpen())
        return -1;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return -1;
    ChainPoint end;
    bool done = readChainPoint(q, "end", end);
    ChainPoint start{end.id + 1, end.digest};
    // The chain is cut at the first record that is kept; records after it stay even if the
    // clock went back when they were written.
    q.prepare(QStringLiteral("SELECT id, previous FROM audit WHERE utc_ms >= ? ORDER BY id LIMIT 1"));
    q.addBindValue(before.toMSecsSinceEpoch());
    done = done && q.exec();
    if (done && q.next())
        start = {q.value(0).toLongLong(), q.value(1).toString().toLatin1()};
    q.finish();
    int removed = 0;
    if (done) {
        q.prepare(QStringLiteral("DELETE FROM audit WHERE id < ?"));
        q.addBindValue(start.id);
        done = q.exec();
        removed = q.numRowsAffected();
    }
    if (done && removed > 0)
        done = writeChainPoint(q, "start", start);
    if (done && q.exec(QStringLiteral("COMMIT")))
        return removed;
    q.exec(QStringLiteral("ROLLBACK"));
    return -1;
}

QStringList AuditStore::csvHeader()
{
    return {QStringLiteral("id"),    QStringLiteral("utc"),    QStringLiteral("local time"),
            QStringLiteral("user"),  QStringLiteral("level"),  QStringLiteral("site"),
            QStringLiteral("link"),  QStringLiteral("action"), QStringLiteral("parameters"),
            QStringLiteral("result")};
}

// The same ten fields as csvHeader, in its order; a level without a list name is written as 'Not
// logged in'.
QStringList AuditStore::csvFields(const Record &r)
{
    const QString level = AccessLevels::listName(r.entry.level);
    return {QString::number(r.id),
            HistoryCsv::time(r.utc),
            r.localTime,
            r.entry.user,
            level.isEmpty() ? QStringLiteral("Not logged in") : level,
            r.entry.site,
            r.entry.link,
            r.entry.action,
            r.entry.parameters,
            r.entry.result};
}

// One header line, then one line for each record, each built by HistoryCsv::line.
QString AuditStore::csv(const std::vector<Record> &records)
{
    QString text = HistoryCsv::line(csvHeader());
    for (const Record &r : records)
        text += HistoryCsv::line(csvFields(r));
    return text;
}
