/*
 * Checks reading and writing of the users file: decoding the old file kind built with
 * OldUsersFile, upgrading its clear passwords to hashes on save, round trips of the current kind,
 * and refusal of foreign, cut or malformed files. decode works on bytes in memory, loadUserData
 * reads a path and reports status, problem text and users, and saveUserData returns an empty
 * string on success. A refused file yields an empty collection and is left as it was on disk, and
 * a later save keeps it aside before writing.
 */
#include "OldUsersFile.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"
#include "UsersFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Fixed save time; it also forms the suffix of the aside copy's name in
// savingOverAnUnreadFileKeepsItAside.
const QDateTime SavedAt(QDate(2026, 12, 12), QTime(21, 30));

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives empty bytes, so the callers' comparisons fail instead of
    // stopping.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // QVERIFY returns only from this helper on failure; the calling test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An old-kind file with three accounts: a super administrator, an administrator and a
// controller; 45000.5 is noon of 15 March 2023.
QByteArray oldFile()
{
    // The count passed to OldUsersFile is written apart from the accounts added, which lets other
    // tests make the two disagree.
    return OldUsersFile(OldSignature, "site-key-1", 3)
        .account("Chief", "s3cret!", 3, "Initial Install", 45000.5)
        .account("admin-2", "pass word", 2, "Chief", 45001.0)
        .account("Op_1", "1234", 1, "Chief", 45002.25)
        .bytes();
}

} // namespace

class UsersFileTest : public QObject
{
    Q_OBJECT

private slots:
    void aFileOfTheOldKindLoads()
    {
        const UsersFile::Contents read = UsersFile::decode(oldFile());
        QCOMPARE(read.status, UsersFile::Status::Ok);
        const vqUserColl &users = read.users;
        QCOMPARE(users.securityKey, QStringLiteral("site-key-1"));
        QCOMPARE(users.CountUsers(), 3);
        // Indexes start at 1: index 2 is the second account.
        QCOMPARE(users.userName(2), QStringLiteral("admin-2"));
        QCOMPARE(users.userAl(QStringLiteral("op_1")), qint16(1));
        QCOMPARE(users.userCreator(QStringLiteral("OP_1")), QStringLiteral("Chief"));
        QCOMPARE(users.userDOB(QStringLiteral("Chief")), QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
        // The name matches in any case, the password only exactly.
        QVERIFY(users.passwordMatches(QStringLiteral("chief"), QStringLiteral("s3cret!")));
        QVERIFY(!users.passwordMatches(QStringLiteral("chief"), QStringLiteral("S3CRET!")));
        // The old kind keeps clear passwords, so the loaded list is flagged as legacy until it is
        // saved.
        QVERIFY(users.hasLegacyPasswords());
    }

    // Saving hashes every clear password: none of them, plain or Base64, is left in the file,
    // and each still logs in after the file is read again.
    void savingUpgradesClearPasswordsToHashes()
    {
        QTemporaryDir dir;
        const QString path = UsersFile::defaultPath(dir.path());
        put(path, oldFile());
        UsersFile::Contents read = UsersFile::loadUserData(path);
        QCOMPARE(read.status, UsersFile::Status::Ok);
        QCOMPARE(UsersFile::saveUserData(read.users, path, SavedAt), QString());

        const QByteArray saved = bytesOf(path);
        // Fields are stored in Base64, so each password is searched for both plainly and encoded.
        for (const QByteArray &clear : {QByteArray("s3cret!"), QByteArray("pass word"), QByteArray("1234")}) {
            QVERIFY(!saved.contains(clear));
            QVERIFY(!saved.contains(clear.toBase64()));
        }
        // Sixteen Base64 characters encode the marker's first twelve bytes, so this finds a Base64
        // field that begins with the hash marker.
        QVERIFY(saved.contains(QByteArray("KorvoPW2\x08$argon2id$").toBase64().left(16)));
        // The saved file must be unreadable by group and others.
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());

        const UsersFile::Contents again = UsersFile::loadUserData(path);
        QCOMPARE(again.status, UsersFile::Status::Ok);
        QVERIFY(!again.users.hasLegacyPasswords());
        QCOMPARE(again.users.CountUsers(), 3);
        QCOMPARE(again.users.securityKey, QStringLiteral("site-key-1"));
        QVERIFY(again.users.passwordMatches(QStringLiteral("ADMIN-2"), QStringLiteral("pass word")));
        QVERIFY(!again.users.passwordMatches(QStringLiteral("admin-2"), QStringLiteral("pass")));
        // The .25 fraction of the old date comes back as 06:00, showing the time of day survives
        // the upgrade.
        QCOMPARE(again.users.userDOB(QStringLiteral("Op_1")), QDateTime(QDate(2023, 3, 17), QTime(6, 0)));
        QCOMPARE(again.users.userAl(QStringLiteral("Chief")), qint16(3));
    }

    void aSavedFileReadsBackTheSame()
    {
        ScriptedDialogs dialogs;
        vqUserColl users;
        // A non-ASCII Latin-1 character checks that the key's encoding survives the round trip.
        users.securityKey = QString::fromLatin1("k\xe9y-42");
        QVERIFY(users.UpdateUser({QStringLiteral("Boss"), QStringLiteral("long-pass"), 3,
                                  QStringLiteral("Initial Install"), SavedAt},
                                 dialogs));
        QVERIFY(users.UpdateUser({QStringLiteral("Reader_9"), QStringLiteral("read-only"), 0, QStringLiteral("Boss"),
                                  SavedAt.addDays(1)},
                                 dialogs));
        // A token issued by lower-case name must match Boss only after reloading, and its raw
        // bytes must never appear in the file.
        const QByteArray token = users.issueAutoLoginToken(QStringLiteral("boss"));

        QTemporaryDir dir;
        const QString path = UsersFile::defaultPath(dir.path());
        QCOMPARE(UsersFile::saveUserData(users, path, SavedAt), QString());
        const UsersFile::Contents read = UsersFile::loadUserData(path);
        QCOMPARE(read.status, UsersFile::Status::Ok);
        QCOMPARE(read.users.securityKey, users.securityKey);
        QCOMPARE(read.users.CountUsers(), 2);
        QCOMPARE(read.users.userName(1), QStringLiteral("Boss"));
        QCOMPARE(read.users.userAl(QStringLiteral("Reader_9")), qint16(0));
        QCOMPARE(read.users.userDOB(QStringLiteral("Reader_9")), SavedAt.addDays(1));
        QVERIFY(read.users.passwordMatches(QStringLiteral("Reader_9"), QStringLiteral("read-only")));
        QVERIFY(read.users.autoLoginTokenMatches(QStringLiteral("Boss"), token));
        QVERIFY(!read.users.autoLoginTokenMatches(QStringLiteral("Reader_9"), token));
        QVERIFY(!bytesOf(path).contains(token));
    }

    // The count decides how many records are read; whatever follows is never looked at.
    void recordsBeyondTheCountAreNotRead()
    {
        // The count of 1 lets only First be read; Stale and the trailing text are never parsed.
        const QByteArray bytes = OldUsersFile(OldSignature, "key-12345", 1)
                                     .account("First", "pw-one", 3, "Initial Install", 45000.0)
                                     .account("Stale", "pw-two", 2, "First", 45000.0)
                                     .raw("trailing rubbish")
                                     .bytes();
        const UsersFile::Contents read = UsersFile::decode(bytes);
        QCOMPARE(read.status, UsersFile::Status::Ok);
        QCOMPARE(read.users.CountUsers(), 1);
        QVERIFY(!read.users.nameInUse(QStringLiteral("Stale")));
    }

    // Records with an empty name are skipped, a repeated name keeps its first account.
    void emptyAndRepeatedNamesAreSkipped()
    {
        const QByteArray bytes = OldUsersFile(OldSignature, "key-12345", 3)
                                     .account("", "x", 1, "", 45000.0)
                                     .account("Bob", "first", 3, "Initial Install", 45000.0)
                                     .account("BOB", "second", 0, "Bob", 45000.0)
                                     .bytes();
        const UsersFile::Contents read = UsersFile::decode(bytes);
        QCOMPARE(read.status, UsersFile::Status::Ok);
        // Only Bob remains: the empty name is dropped, and BOB matches Bob without case, so the
        // first account and its level 3 are kept.
        QCOMPARE(read.users.CountUsers(), 1);
        QCOMPARE(read.users.userAl(QStringLiteral("bob")), qint16(3));
    }

    void filesFromOutsideAreRefusedWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<UsersFile::Status>("status");
        QTest::addColumn<QString>("reason");
        const QByteArray good = oldFile();
        const QByteArray hashed = QByteArray("KorvoPW2\x08not-a-hash\x08");
        // Foreign means not a users file at all; Damaged means the signature fits but the content
        // does not. reason is a substring the problem text must contain.
        QTest::newRow("another program's file") << QByteArray("[KorvoController]\nLastUser=x\n")
                                                << UsersFile::Status::Foreign << "not a users file";
        QTest::newRow("another signature") << OldUsersFile("| OTHER |", "k", 0).bytes() << UsersFile::Status::Foreign
                                           << "not a users file";
        QTest::newRow("cut inside the header") << good.left(60) << UsersFile::Status::Damaged << "header";
        // Cutting three bytes from the end lands inside the third account, and the problem names
        // it.
        QTest::newRow("cut inside the last account") << good.chopped(3) << UsersFile::Status::Damaged << "account 3";
        // A huge or negative count with no records behind it is reported as too short rather than
        // read.
        QTest::newRow("count beyond the file") << OldUsersFile(OldSignature, "k", 1000000).bytes()
                                               << UsersFile::Status::Damaged << "too short";
        QTest::newRow("negative count") << OldUsersFile(OldSignature, "k", -1).bytes() << UsersFile::Status::Damaged
                                        << "too short";
        QTest::newRow("unknown access level")
            << OldUsersFile(OldSignature, "k", 1).account("Max", "pw", 7, "x", 45000.0).bytes()
            << UsersFile::Status::Damaged << "access level 7";
        // The password carries the hash marker but what follows is not a hash.
        QTest::newRow("marked password without a hash")
            << OldUsersFile(OldSignature, "k", 1).account("Max", hashed, 3, "x", 45000.0).bytes()
            << UsersFile::Status::Damaged << "password";
        // Costs a login would have to pay: 4 GiB of memory, or a million passes.
        const QByteArray salted = "$c2FsdHNhbHRzYWx0c2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g";
        // The third row changes only p, to 4, and is refused as well.
        for (const QByteArray &costs : {QByteArray("m=4194304,t=2,p=1"), QByteArray("m=65536,t=1000000,p=1"),
                                        QByteArray("m=65536,t=2,p=4")}) {
            QTest::newRow(("hash costing " + costs).constData())
                << OldUsersFile(OldSignature, "k", 1)
                       .account("Max", "KorvoPW2\x08$argon2id$v=19$" + costs + salted + "\x08", 3, "x", 45000.0)
                       .bytes()
                << UsersFile::Status::Damaged << "password";
        }
        QByteArray badBase64 = good;
        // Base64 of "Chief" is eight characters, so the layout stays intact and only that field
        // becomes invalid.
        badBase64.replace(QByteArray("Chief").toBase64(), "!!!!!!!!");
        QTest::newRow("name that is not Base64") << badBase64 << UsersFile::Status::Damaged << "not Base64";
    }

    void filesFromOutsideAreRefusedWhole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(UsersFile::Status, status);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = UsersFile::defaultPath(dir.path());
        put(path, bytes);

        // Loading from a path, unlike decode, must put the path into the problem text, and must
        // not change the file.
        const UsersFile::Contents read = UsersFile::loadUserData(path);
        QCOMPARE(read.status, status);
        QCOMPARE(read.users.CountUsers(), 0);
        QVERIFY2(read.problem.contains(reason), qPrintable(read.problem));
        QVERIFY(read.problem.contains(path));
        QCOMPARE(bytesOf(path), bytes);
    }

    // Every early end of a good file is caught, whichever field it cuts.
    void everyTruncationIsCaught()
    {
        const QByteArray good = oldFile();
        // n starts at 0, so decode must refuse even empty bytes, though loadUserData takes an
        // empty file as an empty list.
        for (qsizetype n = 0; n < good.size(); ++n) {
            const UsersFile::Contents read = UsersFile::decode(good.left(n));
            QVERIFY2(read.status != UsersFile::Status::Ok, qPrintable(QString::number(n)));
            QCOMPARE(read.users.CountUsers(), 0);
        }
    }

    void aMissingOrEmptyFileIsAnEmptyList()
    {
        QTemporaryDir dir;
        const QString path = UsersFile::defaultPath(dir.path());
        // A missing file is Ok and empty; an empty file is treated the same way.
        QCOMPARE(UsersFile::loadUserData(path).status, UsersFile::Status::Ok);
        put(path, {});
        const UsersFile::Contents read = UsersFile::loadUserData(path);
        QCOMPARE(read.status, UsersFile::Status::Ok);
        QCOMPARE(read.users.CountUsers(), 0);
    }

    // Saving over a file that could not be read keeps that file aside first, so the accounts
    // it may hold are not lost to the new list.
    void savingOverAnUnreadFileKeepsItAside()
    {
        QTemporaryDir dir;
        const QString path = UsersFile::defaultPath(dir.path());
        // Five bytes short, so the file cannot be read.
        const QByteArray damaged = oldFile().chopped(5);
        put(path, damaged);
        vqUserColl users;
        QCOMPARE(UsersFile::saveUserData(users, path, SavedAt), QString());
        // The suffix comes from the save time passed in, not from the clock.
        const QString aside = path + QStringLiteral(".unread-20261212-213000");
        QCOMPARE(bytesOf(aside), damaged);
        QCOMPARE(UsersFile::loadUserData(path).status, UsersFile::Status::Ok);
        // Exactly two files remain: the new users file and the copy kept aside.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }
};

KORVO_TEST(UsersFileTest)
#include "tst_usersfile.moc"
