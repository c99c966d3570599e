/*
 * Reads and writes the users file as a flat little-endian byte stream of counted texts, integers
 * and raw double bits. decode() goes through the bytes with a Reader whose first failure moves it
 * to the end, so every later read fails as well; encode() builds them with a Writer and rejects
 * the result if any text did not fit. loadUserData and saveUserData wrap these with file access,
 * and saving copies aside any existing file that cannot be read, then replaces it in one step
 * through QSaveFile.
 */
#include "UsersFile.h"
#include "OwnerOnlyFile.h"

#include "AutoLoginToken.h"
#include "CountedText.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

constexpr CountedText Text{CountedText::Count::Bytes};
constexpr char HashedMarker[] = "KorvoPW2";
constexpr char FieldSeparator = '\x08';
constexpr int PaddingBytes = 12;
// The smallest room a record is taken to need, used to reject an account count the remaining bytes
// cannot hold.
constexpr int MinRecordBytes = 2 + 2 + 2 + 2 + 8;
const char IdentificationLine[] = "KorvoController local user accounts";
const char NoticeLine[] = "Passwords are kept as salted hashes; change accounts in the program only.";

// Day numbers count from 30 December 1899, the fraction being the time of day.
const QDateTime DayZero(QDate(1899, 12, 30), QTime(0, 0));
constexpr double MsPerDay = 86400000.0;
constexpr double MaxDays = 3.0e6; // far beyond any date a file may sensibly hold

QDateTime fromDayNumber(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > MaxDays)
        return {};
    // Day 1.5 is 36 hours after DayZero, that is noon on 31 December 1899. Values that are not
    // finite or lie beyond MaxDays give an invalid date.
    return DayZero.addMSecs(qint64(std::llround(days * MsPerDay)));
}

double toDayNumber(const QDateTime &when)
{
    if (!when.isValid())
        return 0.0;
    // The date and time fields are rebuilt into a plain QDateTime, so the wall-clock values are
    // counted. An invalid date is written as 0.0, which is DayZero itself.
    return double(DayZero.msecsTo(QDateTime(when.date(), when.time()))) / MsPerDay;
}

class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}

    bool text(QByteArray &out)
    {
        const std::optional<QByteArray> read = Text.read(m_bytes, m_pos);
        if (!read)
            return fail();
        out = *read;
        return true;
    }
    template<typename T>
    bool little(T &out)
    {
        // Bounds are checked before reading, so a file that is cut short fails here instead of
        // reading past the end.
        if (remaining() < qsizetype(sizeof(T)))
            return fail();
        out = qFromLittleEndian<T>(m_bytes.constData() + m_pos);
        m_pos += qsizetype(sizeof(T));
        return true;
    }
    bool skip(qsizetype n)
    {
        if (remaining() < n)
            return fail();
        m_pos += n;
        return true;
    }
    qsizetype remaining() const { return m_bytes.size() - m_pos; }

private:
    bool fail()
    {
        // Moving to the end makes every later read fail too, so a chain of reads can be checked
        // once.
        m_pos = m_bytes.size();
        return false;
    }
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

class Writer
{
public:
    bool text(const QByteArray &bytes) { return Text.append(m_out, bytes); }
    template<typename T>
    void little(T value)
    {
        const T le = qToLittleEndian(value);
        m_out.append(reinterpret_cast<const char *>(&le), qsizetype(sizeof(T)));
    }
    void zeros(int n) { m_out.append(QByteArray(n, '\0')); }
    QByteArray bytes() const { return m_out; }

private:
    QByteArray m_out;
};

std::optional<QByteArray> fromBase64(const QByteArray &field)
{
    const auto decoded = QByteArray::fromBase64Encoding(field, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

// The password field after Base64; false when it carries the marker but not a usable hash.
bool readPasswordField(const QByteArray &field, UserAccount &account)
{
    // Without the marker and a BS, the whole field is taken as a clear password of the old kind.
    if (!field.startsWith(QByteArray(HashedMarker) + FieldSeparator)) {
        account.Password = StoredPassword::fromLegacyClear(QString::fromLatin1(field));
        return true;
    }
    const QList<QByteArray> parts = field.split(FieldSeparator);
    // Exactly three parts are expected: the marker, the hash, and the digest, which may be empty.
    // For example, "KorvoPW2", BS, a hash, then BS with nothing after it means no automatic login.
    if (parts.size() != 3)
        return false;
    account.Password = StoredPassword::fromHash(parts[1]);
    if (!account.Password.isSet())
        return false;
    if (!parts[2].isEmpty() && !AutoLoginToken::isDigest(parts[2]))
        return false;
    account.autoLoginDigest = parts[2];
    return true;
}

QByteArray passwordField(const UserAccount &account)
{
    return QByteArray(HashedMarker) + FieldSeparator + account.Password.hash() + FieldSeparator
        + account.autoLoginDigest;
}

UsersFile::Contents damaged(const QString &why)
{
    UsersFile::Contents contents;
    contents.status = UsersFile::Status::Damaged;
    contents.problem = why;
    return contents;
}

} // namespace

QString UsersFile::defaultPath(const QString &dataDirectory)
{
    QString dir = dataDirectory;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + QLatin1String(FileName);
}

UsersFile::Contents UsersFile::decode(const QByteArray &bytes)
{
    Contents contents;
    Reader in(bytes);
    QByteArray signature;
    if (!in.text(signature) || signature != Signature) {
        contents.status = Status::Foreign;
        contents.problem = QStringLiteral("it is not a users file of this program");
        return contents;
    }
    // The six header texts match what encode writes: an empty text, the save time, the two fixed
    // lines, the security key at index 4, and an empty text. Only the key is used.
    QByteArray header[6];
    for (QByteArray &field : header) {
        if (!in.text(field))
            return damaged(QStringLiteral("it ends inside its header"));
    }
    const auto key = fromBase64(header[4]);
    if (!key)
        return damaged(QStringLiteral("its security key is not readable"));
    qint32 count = 0;
    if (!in.little(count) || !in.skip(PaddingBytes))
        return damaged(QStringLiteral("it ends inside its header"));
    // The product is taken in 64 bits: a count near 2^31 times 16 overflows an int. A claim of
    // 1,000,000 accounts with 100 bytes left is refused before any loop runs.
    if (count < 0 || qint64(count) * MinRecordBytes > in.remaining())
        return damaged(QStringLiteral("it claims %1 accounts but is too short for them").arg(count));

    vqUserColl users;
    users.securityKey = QString::fromLatin1(*key);
    // Counting starts at 1 so that messages name the accounts from "account 1".
    for (qint32 i = 1; i <= count; ++i) {
        const QString where = QStringLiteral("account %1").arg(i);
        QByteArray name;
        QByteArray password;
        QByteArray creator;
        qint16 level = 0;
        double created = 0.0;
        if (!in.text(name) || !in.text(password) || !in.little(level) || !in.text(creator))
            return damaged(QStringLiteral("it ends inside ") + where);
        quint64 createdBits = 0;
        if (!in.little(createdBits))
            return damaged(QStringLiteral("it ends inside ") + where);
        // The eight bytes are the double's bit pattern, copied as they are.
        std::memcpy(&created, &createdBits, sizeof created);
        const auto nameText = fromBase64(name);
        const auto passwordText = fromBase64(password);
        const auto creatorText = fromBase64(creator);
        if (!nameText || !passwordText || !creatorText)
            return damaged(where + QStringLiteral(" holds a field that is not Base64"));
        if (!AccessLevels::isValid(level))
            return damaged(where + QStringLiteral(" has the unknown access level %1").arg(level));
        UserAccount account;
        account.userName = QString::fromLatin1(*nameText);
        account.AccessLevel = level;
        account.CreatedBy = QString::fromLatin1(*creatorText);
        account.DateCreated = fromDayNumber(created);
        if (!readPasswordField(*passwordText, account))
            return damaged(where + QStringLiteral(" holds a password that is not readable"));
        // Accounts are collected into a local list and handed over only when every record has been
        // read, so a damaged file yields none.
        users.AddUserToCollection(account);
    }
    contents.users = users;
    return contents;
}

std::optional<QByteArray> UsersFile::encode(vqUserColl &users, const QDateTime &savedAt)
{
    // The hash() of a legacy password is empty, so a password that could not be hashed would be
    // written without one; the file is refused instead.
    users.upgradeLegacyPasswords();
    if (users.hasLegacyPasswords())
        return std::nullopt;
    Writer out;
    bool fits = out.text(Signature);
    // The result of each text is carried on, but the fixed-size fields are written either way;
    // once a text fails, the bytes are thrown away at the end.
    fits = fits && out.text({});
    fits = fits && out.text(QLocale::system().toString(savedAt, QLocale::ShortFormat).toLatin1());
    fits = fits && out.text(IdentificationLine) && out.text(NoticeLine);
    fits = fits && out.text(users.securityKey.toLatin1().toBase64());
    fits = fits && out.text({});
    out.little(qint32(users.CountUsers()));
    out.zeros(PaddingBytes);
    for (const UserAccount &account : users.accounts()) {
        fits = fits && out.text(account.userName.toLatin1().toBase64());
        fits = fits && out.text(passwordField(account).toBase64());
        out.little(account.AccessLevel);
        fits = fits && out.text(account.CreatedBy.toLatin1().toBase64());
        const double created = toDayNumber(account.DateCreated);
        quint64 bits = 0;
        std::memcpy(&bits, &created, sizeof bits);
        out.little(bits);
    }
    if (!fits)
        return std::nullopt;
    return out.bytes();
}

UsersFile::Contents UsersFile::loadUserData(const QString &userFile)
{
    QFile file(userFile);
    // A missing file is not a problem; the default Contents is Ok with no accounts.
    if (!file.exists())
        return {};
    Contents contents;
    if (!file.open(QIODevice::ReadOnly)) {
        contents.status = Status::Unreadable;
        contents.problem = QStringLiteral("Can not read the users file ") + userFile + QLatin1Char('.');
        return contents;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return {};
    contents = decode(bytes);
    // decode's bare reason is wrapped into a full sentence that names the file.
    if (contents.status != Status::Ok) {
        contents.problem = QStringLiteral("The users file ") + userFile + QStringLiteral(" was not loaded: ")
            + contents.problem + QStringLiteral(". It was left as it is.");
    }
    return contents;
}

QString UsersFile::saveUserData(vqUserColl &users, const QString &userFile, const QDateTime &savedAt)
{
    // Encoding comes first, so a refusal leaves the file on disk untouched.
    const auto bytes = encode(users, savedAt);
    if (!bytes)
        return QStringLiteral("The users could not be saved: a name, the security key or a password could not be "
                              "stored.");

    QFile existing(userFile);
    if (existing.exists() && existing.size() > 0) {
        const Contents old = loadUserData(userFile);
        if (old.status != Status::Ok) {
            // The copy is named after the file, with ".unread-" and the save time as
            // yyyyMMdd-hhmmss added. A copy already made under that name is not made again.
            const QString aside = userFile + QStringLiteral(".unread-")
                + savedAt.toString(QStringLiteral("yyyyMMdd-hhmmss"));
            if (!QFile::exists(aside) && !QFile::copy(userFile, aside))
                return QStringLiteral("The users were not saved: the unread file ") + userFile
                    + QStringLiteral(" could not be kept aside.");
        }
    }

    // QSaveFile writes to a temporary file and replaces the users file only on commit, so a failed
    // write leaves the old file whole.
    QSaveFile out(userFile);
    // The file holds the security key and the password hashes: for this user's eyes only.
    if (!OwnerOnlyFile::open(out) || out.write(*bytes) != bytes->size() || !OwnerOnlyFile::commit(out))
        return QStringLiteral("The users file ") + userFile + QStringLiteral(" can not be written.");
    return {};
}
