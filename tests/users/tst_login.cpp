/*
 * Exercises the login rules on an in-memory user collection: name and password checks, the refusal
 * texts, renewal of weak password hashes, the automatic-login token kept in an options file, the
 * startup choice between login window, user window and direct login, and the first-run wizard.
 * Most tests start from the two accounts built by twoUsers and pass a ScriptedDialogs to every
 * call that takes dialogs. Options and users files are written only inside a QTemporaryDir, which
 * is removed when it goes out of scope, so each test starts with no files.
 */
#include "AutoLogin.h"
#include "IniFile.h"
#include "LoginCheck.h"
#include "ScriptedDialogs.h"
#include "StartupLogin.h"
#include "TestRegistry.h"
#include "UsersFile.h"
#include "WizardSetup.h"
#include "vqUserColl.h"

#include <QTemporaryDir>
#include <sodium.h>
#include <QTest>

namespace {

// Fixed time given to UpdateUser and saveUserData, so creation stamps and saved files do not
// depend on the clock.
const QDateTime Now(QDate(2026, 12, 12), QTime(21, 0));

// A super administrator "Chief" and a controller "Op_1" with the password "operator".
vqUserColl twoUsers(ScriptedDialogs &dialogs)
{
    vqUserColl users;
    // The braced record is name, password, access level, creator and creation time; Chief is made
    // by "Initial Install" and is then named as Op_1's creator.
    users.UpdateUser({QStringLiteral("Chief"), QStringLiteral("chief-pw"), 3, QStringLiteral("Initial Install"), Now},
                     dialogs);
    users.UpdateUser({QStringLiteral("Op_1"), QStringLiteral("operator"), 1, QStringLiteral("Chief"), Now}, dialogs);
    return users;
}

// Writes one key into the KorvoController section of the given options file and returns the value
// written.
QString setOption(const QString &options, const char *key, const QString &value)
{
    WriteIniValue(QStringLiteral("KorvoController"), QLatin1String(key), value, options);
    return value;
}

} // namespace

class LoginTest : public QObject
{
    Q_OBJECT

private slots:
    // Names compare without case (OP_1 is accepted) but passwords do not; an empty password counts
    // as a wrong password, and an unknown name gives UnknownUser whatever the password.
    void theLoginWindowChecksNameAndPassword_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<LoginCheck::Result>("result");
        QTest::newRow("right") << "Op_1" << "operator" << LoginCheck::Result::Accepted;
        QTest::newRow("name in other case") << "OP_1" << "operator" << LoginCheck::Result::Accepted;
        QTest::newRow("password in other case") << "Op_1" << "OPERATOR" << LoginCheck::Result::WrongPassword;
        QTest::newRow("wrong password") << "Op_1" << "operato" << LoginCheck::Result::WrongPassword;
        QTest::newRow("empty password") << "Op_1" << "" << LoginCheck::Result::WrongPassword;
        QTest::newRow("unknown name") << "Nobody" << "operator" << LoginCheck::Result::UnknownUser;
    }

    void theLoginWindowChecksNameAndPassword()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(LoginCheck::Result, result);
        ScriptedDialogs dialogs;
        vqUserColl users = twoUsers(dialogs);
        // Each row builds its own collection, so no row depends on what an earlier one did.
        QCOMPARE(LoginCheck::check(users, name, password), result);
    }

    // A hash of weaker costs (an older file's) is made anew by the login that gives its password,
    // and the users file written after the login holds the new one.
    void aWeakHashIsRenewedByItsLogin()
    {
        // Builds the weak hash directly with libsodium at the lowest Argon2id costs;
        // crypto_pwhash_str_alg returns 0 on success and leaves a NUL-terminated string in a
        // buffer of crypto_pwhash_STRBYTES.
        char weak[crypto_pwhash_STRBYTES];
        const QByteArray password("operator");
        QCOMPARE(crypto_pwhash_str_alg(weak, password.constData(), std::size_t(password.size()),
                                       crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN,
                                       crypto_pwhash_ALG_ARGON2ID13),
                 0);
        ScriptedDialogs dialogs;
        vqUserColl users = twoUsers(dialogs);
        UserAccount old;
        old.userName = QStringLiteral("Old_1");
        old.AccessLevel = 1;
        old.Password = StoredPassword::fromHash(QByteArray(weak));
        // The hash must already be flagged as weak, or the checks below would prove nothing.
        QVERIFY(old.Password.needsRehash());
        users.AddUserToCollection(old);

        // A refused login must not touch the hash: the file saved next still holds the weak one.
        QCOMPARE(LoginCheck::check(users, QStringLiteral("Old_1"), QStringLiteral("wrong")),
                 LoginCheck::Result::WrongPassword);
        QTemporaryDir dir;
        const QString path = UsersFile::defaultPath(dir.path());
        QCOMPARE(UsersFile::saveUserData(users, path, Now), QString());
        // back() is taken as Old_1, the last account added to the collection.
        QVERIFY(UsersFile::loadUserData(path).users.accounts().back().Password.needsRehash());

        // Only this successful login replaces the hash in memory; the save below shows the new
        // hash reaches the file and still verifies the same password.
        QCOMPARE(LoginCheck::check(users, QStringLiteral("Old_1"), QStringLiteral("operator")),
                 LoginCheck::Result::Accepted);
        QCOMPARE(UsersFile::saveUserData(users, path, Now), QString());
        const UsersFile::Contents again = UsersFile::loadUserData(path);
        QVERIFY(!again.users.accounts().back().Password.needsRehash());
        QVERIFY(again.users.passwordMatches(QStringLiteral("Old_1"), QStringLiteral("operator")));
    }

    void refusalsSayWhy()
    {
        // The two refusals are worded apart: "Invalid" for an unknown name, "Incorrect" for a
        // wrong password.
        QCOMPARE(LoginCheck::message(LoginCheck::Result::UnknownUser), QStringLiteral("Invalid user name/password."));
        QCOMPARE(LoginCheck::message(LoginCheck::Result::WrongPassword),
                 QStringLiteral("Incorrect user name/password."));
    }

    // Only the user name together with the account's own token logs in at start; a name put
    // into the options file by hand, a stale or borrowed token, or a withdrawn one does not.
    void automaticLoginNeedsTheAccountsToken()
    {
        QTemporaryDir dir;
        const QString options = dir.filePath(QStringLiteral("KWO.kwo"));
        ScriptedDialogs dialogs;
        vqUserColl users = twoUsers(dialogs);
        // decide is called again after each change, so it reads the options file afresh every
        // time; the empty second argument means no account was just made by the wizard.
        auto decide = [&] { return StartupLogin::decide(users, QString(), options); };

        QCOMPARE(decide().step, StartupLogin::Step::ShowLogin);

        // The name is given in lower case, yet decide reports the stored spelling Op_1.
        QVERIFY(AutoLogin::remember(users, QStringLiteral("op_1"), options));
        QVERIFY(AutoLogin::isOn(options));
        QCOMPARE(decide().step, StartupLogin::Step::LogIn);
        QCOMPARE(decide().userName, QStringLiteral("Op_1"));

        // The real token is kept so it can be written back later.
        const QString token = ReadIniValue(QStringLiteral("KorvoController"), QStringLiteral("LastUserToken"), options);
        setOption(options, "LastUser", QStringLiteral("Chief"));
        QCOMPARE(decide().step, StartupLogin::Step::ShowLogin); // Op_1's token does not open Chief

        setOption(options, "LastUser", QStringLiteral("Op_1"));
        // Keeps the first 63 characters and ends with '0' or '1', whichever differs from the real
        // last character, so a token that nearly matches is refused.
        setOption(options, "LastUserToken", token.left(63) + QLatin1Char(token.endsWith(QLatin1Char('0')) ? '1' : '0'));
        QCOMPARE(decide().step, StartupLogin::Step::ShowLogin);
        setOption(options, "LastUserToken", QString());
        QCOMPARE(decide().step, StartupLogin::Step::ShowLogin);

        // Writing the exact token back logs in again, showing the refusals above came from the
        // token alone.
        setOption(options, "LastUserToken", token);
        QCOMPARE(decide().step, StartupLogin::Step::LogIn);
        // Each remember issues a fresh token, after which the earlier token no longer opens the
        // account.
        QVERIFY(AutoLogin::remember(users, QStringLiteral("Op_1"), options)); // a new token retires the old
        setOption(options, "LastUserToken", token);
        QCOMPARE(decide().step, StartupLogin::Step::ShowLogin);

        QVERIFY(AutoLogin::remember(users, QStringLiteral("Op_1"), options));
        AutoLogin::forget(users, options);
        QVERIFY(!AutoLogin::isOn(options));
        QCOMPARE(decide().step, StartupLogin::Step::ShowLogin);
    }

    // A remembered user whose account has gone, or whose password was changed since, gets
    // the login window rather than a session without a password.
    void automaticLoginEndsWithTheAccountOrItsPassword()
    {
        QTemporaryDir dir;
        const QString options = dir.filePath(QStringLiteral("KWO.kwo"));
        ScriptedDialogs dialogs;
        vqUserColl users = twoUsers(dialogs);

        QVERIFY(AutoLogin::remember(users, QStringLiteral("Op_1"), options));
        // An update with an empty password string leaves the token valid, so decide still logs in.
        users.UpdateUser({QStringLiteral("Op_1"), QString(), 2, QStringLiteral("Chief"), Now}, dialogs);
        QCOMPARE(StartupLogin::decide(users, QString(), options).step, StartupLogin::Step::LogIn);
        // A real password change ends the automatic login.
        users.UpdateUser({QStringLiteral("Op_1"), QStringLiteral("new-password"), 2, QStringLiteral("Chief"), Now},
                         dialogs);
        QCOMPARE(StartupLogin::decide(users, QString(), options).step, StartupLogin::Step::ShowLogin);

        QVERIFY(AutoLogin::remember(users, QStringLiteral("Op_1"), options));
        // Removal takes the name in any case; once the account is gone, remember refuses it and
        // returns false.
        users.removeUser(QStringLiteral("op_1"));
        QCOMPARE(StartupLogin::decide(users, QString(), options).step, StartupLogin::Step::ShowLogin);
        QVERIFY(!AutoLogin::remember(users, QStringLiteral("Op_1"), options));
    }

    // The token survives the users file: the next start logs in after a save and a load.
    void automaticLoginSurvivesARestart()
    {
        QTemporaryDir dir;
        const QString options = dir.filePath(QStringLiteral("KWO.kwo"));
        const QString usersFile = UsersFile::defaultPath(dir.path());
        ScriptedDialogs dialogs;
        vqUserColl users = twoUsers(dialogs);
        // The token is kept with the account in the users file, so decide works from the
        // collection loaded back from disk rather than from users.
        QVERIFY(AutoLogin::remember(users, QStringLiteral("Chief"), options));
        QCOMPARE(UsersFile::saveUserData(users, usersFile, Now), QString());

        const UsersFile::Contents next = UsersFile::loadUserData(usersFile);
        const StartupLogin::Decision decision = StartupLogin::decide(next.users, QString(), options);
        QCOMPARE(decision.step, StartupLogin::Step::LogIn);
        QCOMPARE(decision.userName, QStringLiteral("Chief"));
    }

    void startUpWithoutASuperAdministratorOpensTheUserWindow()
    {
        QTemporaryDir dir;
        const QString options = dir.filePath(QStringLiteral("KWO.kwo"));
        ScriptedDialogs dialogs;
        vqUserColl users;
        // With no accounts at all the wizard is offered and the user window opens.
        QVERIFY(StartupLogin::offerWizard(users));
        QCOMPARE(StartupLogin::decide(users, QString(), options).step, StartupLogin::Step::ShowUserWindow);
        // Adding only a controller stops the wizard offer, but with no super administrator the
        // user window still opens and that controller may not continue.
        users.UpdateUser({QStringLiteral("Op_1"), QStringLiteral("operator"), 1, QStringLiteral("x"), Now}, dialogs);
        QVERIFY(!StartupLogin::offerWizard(users));
        QCOMPARE(StartupLogin::decide(users, QString(), options).step, StartupLogin::Step::ShowUserWindow);
        QVERIFY(!StartupLogin::mayContinue(users, QStringLiteral("Op_1")));
    }

    void theWizardsAccountIsLoggedIn()
    {
        QTemporaryDir dir;
        const QString options = dir.filePath(QStringLiteral("KWO.kwo"));
        ScriptedDialogs dialogs;
        vqUserColl users;
        // With no key in the options file a built-in code is returned; once the key is set, the
        // file's value wins.
        QCOMPARE(WizardSetup::factoryAccessCode(options), QStringLiteral("40617395"));
        setOption(options, WizardSetup::FactoryAccessCodeKey, QStringLiteral("12345678"));
        QCOMPARE(WizardSetup::factoryAccessCode(options), QStringLiteral("12345678"));

        // The site code given here becomes the collection's securityKey, and the account is
        // recorded as made by "Initial Install".
        QVERIFY(WizardSetup::createSuperAdministrator(users, QStringLiteral("Admin"), QStringLiteral("first-pass"),
                                                      QStringLiteral("site-code"), Now, dialogs));
        QCOMPARE(users.securityKey, QStringLiteral("site-code"));
        QCOMPARE(users.userCreator(QStringLiteral("admin")), QStringLiteral("Initial Install"));
        // Passing the wizard's account name (in any case) logs it in at once, with no token in the
        // options file, and yields the stored spelling.
        const StartupLogin::Decision decision = StartupLogin::decide(users, QStringLiteral("admin"), options);
        QCOMPARE(decision.step, StartupLogin::Step::LogIn);
        QCOMPARE(decision.userName, QStringLiteral("Admin"));
        QVERIFY(StartupLogin::mayContinue(users, decision.userName));
        QVERIFY(!StartupLogin::mayContinue(users, QString()));
    }

    void theWizardWantsFiveCharactersInEachField_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("accepted");
        // " 1234 " is six characters long yet refused, so blanks do not count toward the five.
        QTest::newRow("all long enough") << "Admin" << "12345" << "abcde" << true;
        QTest::newRow("short name") << "Adm" << "12345" << "abcde" << false;
        QTest::newRow("blanks do not count") << "Admin" << " 1234 " << "abcde" << false;
        QTest::newRow("short code") << "Admin" << "12345" << "abcd" << false;
    }

    void theWizardWantsFiveCharactersInEachField()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, code);
        QFETCH(bool, accepted);
        const QString message = WizardSetup::validate(name, password, code);
        // An empty message means accepted; every refusal shares one text.
        QCOMPARE(message.isEmpty(), accepted);
        if (!accepted)
            QCOMPARE(message, QStringLiteral("Username/Password cannot be blank and must be at least 5 characters long."));
    }
};

// The .moc include is needed because LoginTest, a Q_OBJECT class, is declared in this .cpp file.
KORVO_TEST(LoginTest)
#include "tst_login.moc"
