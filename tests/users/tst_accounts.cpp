/*
 * Unit tests for the account collection, the user form check, access-level names and per-site
 * relay restrictions, all driven directly without any window. Each test builds its own
 * ScriptedDialogs and vqUserColl, so the messages the collection shows are read back from the
 * dialogs rather than judged from return values alone. Restriction strings are 64 characters long,
 * two per channel (raise, then lower), where '1' allows a relay and '0' bars it.
 */
#include "AccessLevels.h"
#include "ScriptedDialogs.h"
#include "SiteRecord.h"
#include "TestRegistry.h"
#include "UserFormCheck.h"
#include "UserRestrictions.h"
#include "vqUserColl.h"

#include <QTest>

namespace {

// A fixed creation time, so every entry made through entry() carries the same valid date.
const QDateTime Now(QDate(2026, 12, 12), QTime(21, 0));

// All test accounts share the creator Chief and the fixed time; only the name, password and level
// vary.
UserEntry entry(const QString &name, const QString &password, qint16 level)
{
    return {name, password, level, QStringLiteral("Chief"), Now};
}

} // namespace

class AccountsTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a name with the first character ValidUserName rejects in it, or with nothing
    // when the whole name is accepted.
    void userNameCharacters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("bad");
        QTest::newRow("underscore") << "Admin_1" << "";
        QTest::newRow("hyphen") << "admin-2" << "";
        QTest::newRow("blank") << "John Smith" << " ";
        // Only the first bad character is reported: the dot comes before the bar.
        QTest::newRow("first bad one") << "a.b|c" << ".";
        // A non-ASCII letter counts as a bad character even though it is a letter.
        QTest::newRow("accented letter") << QString::fromLatin1("Jos\xe9") << QString::fromLatin1("\xe9");
    }

    void userNameCharacters()
    {
        QFETCH(QString, name);
        QFETCH(QString, bad);
        // UpdateUser must apply the same check: it succeeds exactly when no bad character was
        // found, and otherwise names that character in its message.
        QCOMPARE(vqUserColl::ValidUserName(name), bad);
        ScriptedDialogs dialogs;
        vqUserColl users;
        QCOMPARE(users.UpdateUser(entry(name, QStringLiteral("password"), 1), dialogs), bad.isEmpty());
        if (!bad.isEmpty())
            QCOMPARE(dialogs.lastText(), bad + QStringLiteral(" is not a valid User Name character."));
    }

    void aShortPasswordIsStoredWithAHint()
    {
        ScriptedDialogs dialogs;
        vqUserColl users;
        // A four-character password is still accepted, but exactly one dialog suggests using at
        // least five characters.
        QVERIFY(users.UpdateUser(entry(QStringLiteral("Bob"), QStringLiteral("1234"), 1), dialogs));
        QCOMPARE(dialogs.shown.size(), std::size_t(1));
        QCOMPARE(dialogs.shown[0].title, QStringLiteral("Password saved."));
        QCOMPARE(dialogs.shown[0].text, QStringLiteral("Consider using a stronger password of at least 5 characters long."));
        // Lookups ignore case: the account was added as Bob and is matched as bob.
        QVERIFY(users.passwordMatches(QStringLiteral("bob"), QStringLiteral("1234")));
    }

    // The user window never sees a stored password: leaving the boxes empty keeps it, while a
    // new account must get one.
    void anEmptyPasswordKeepsTheStoredOne()
    {
        ScriptedDialogs dialogs;
        vqUserColl users;
        // A new account with an empty password is refused and nothing is stored.
        QVERIFY(!users.UpdateUser(entry(QStringLiteral("Bob"), QString(), 1), dialogs));
        QCOMPARE(dialogs.lastText(), QStringLiteral("Username and password cannot be blank."));
        QCOMPARE(users.CountUsers(), 0);

        QVERIFY(users.UpdateUser(entry(QStringLiteral("Bob"), QStringLiteral("bobs-pass"), 1), dialogs));
        // Another case of the same name updates the existing account: the empty password keeps
        // bobs-pass while the level becomes 2.
        QVERIFY(users.UpdateUser(entry(QStringLiteral("BOB"), QString(), 2), dialogs));
        QCOMPARE(users.CountUsers(), 1);
        QCOMPARE(users.userAl(QStringLiteral("bob")), qint16(2));
        QVERIFY(users.passwordMatches(QStringLiteral("bob"), QStringLiteral("bobs-pass")));
    }

    void replacingAnAccountKeepsItsPlace()
    {
        ScriptedDialogs dialogs;
        vqUserColl users;
        for (const char *name : {"Ann", "Bob", "Cy"})
            QVERIFY(users.UpdateUser(entry(QLatin1String(name), QStringLiteral("password"), 1), dialogs));
        // Replacing Bob with bob changes the stored spelling, level and password but leaves the
        // account in second place.
        QVERIFY(users.UpdateUser(entry(QStringLiteral("bob"), QStringLiteral("other-pass"), 0), dialogs));
        QCOMPARE(users.CountUsers(), 3);
        QCOMPARE(users.userName(2), QStringLiteral("bob"));
        // Positions are 1-based: Cy in third place gives 3, and an unknown name gives 0.
        QCOMPARE(users.userExists(QStringLiteral("CY")), 3);
        QCOMPARE(users.userExists(QStringLiteral("Dee")), 0);
        // An unknown name reports level 255, the not-logged-in level, and an invalid creation
        // date.
        QCOMPARE(users.userAl(QStringLiteral("Dee")), qint16(255));
        QVERIFY(!users.userDOB(QStringLiteral("Dee")).isValid());
        // Removing the first account moves bob up from place 2 to place 1.
        users.removeUser(QStringLiteral("ANN"));
        QCOMPARE(users.userName(1), QStringLiteral("bob"));
    }

    // The last super administrator cannot be removed; a second one makes both removable.
    void superAdministrators()
    {
        ScriptedDialogs dialogs;
        vqUserColl users;
        QVERIFY(!users.superExists());
        // UpdateUser's result goes unchecked here; superExists confirms that the account was
        // added.
        users.UpdateUser(entry(QStringLiteral("Chief"), QStringLiteral("password"), 3), dialogs);
        QVERIFY(users.superExists());
        QVERIFY(!users.isSuperRemovable());
        users.UpdateUser(entry(QStringLiteral("Deputy"), QStringLiteral("password"), 3), dialogs);
        QVERIFY(users.isSuperRemovable());
    }

    void detailsOfAnAccount()
    {
        ScriptedDialogs dialogs;
        vqUserColl users;
        users.UpdateUser(entry(QStringLiteral("Op_1"), QStringLiteral("password"), 1), dialogs);
        // The lookup uses another case, but the details show the name as stored, with lines joined
        // by CR LF.
        const QString details = users.userDetails(QStringLiteral("op_1"));
        QVERIFY(details.startsWith(QStringLiteral("User Name : Op_1\r\nCreated On: ")));
        QVERIFY(details.contains(QStringLiteral("\r\nCreated By: Chief\r\n")));
        QVERIFY(details.endsWith(QStringLiteral("Access Level: Controller")));
        // A list entry appends the level name in brackets, and nameOfListEntry strips it off
        // again.
        QCOMPARE(AccessLevels::listEntry(QStringLiteral("Op_1"), 1), QStringLiteral("Op_1 (Controller)"));
        QCOMPARE(AccessLevels::nameOfListEntry(QStringLiteral("Op_1 (Controller)")), QStringLiteral("Op_1"));
        QCOMPARE(AccessLevels::panelName(3), QStringLiteral("Super Administrator Access"));
        // Level 255 has its own panel name for when nobody is logged in.
        QCOMPARE(AccessLevels::panelName(255), QStringLiteral("Not Logged in"));
        QCOMPARE(AccessLevels::fromListName(QStringLiteral("Administrator")), 2);
    }

    void theUserWindowRefusesIncompleteEntries_data()
    {
        QTest::addColumn<QStringList>("form"); // name, password, confirmation, level, key, key confirmation
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("error");
        const QString blank = QStringLiteral("Username and password cannot be blank.");
        const QString shortKey = QStringLiteral("Security key cannot be blank and must be at least 5 characters long.");
        QTest::newRow("new account") << QStringList{"Ann", "pw-ann", "pw-ann", "Reader", "", ""} << "" << false;
        QTest::newRow("blank name") << QStringList{" ", "pw", "pw", "Reader", "", ""} << blank << false;
        QTest::newRow("new account without password") << QStringList{"Ann", "", "", "Reader", "", ""} << blank << false;
        // An existing name with both password boxes empty passes, because the stored password is
        // kept; Chief is added by the test body itself.
        QTest::newRow("existing account keeps its password")
            << QStringList{"chief", "", "", "Administrator", "", ""} << "" << false;
        // Typing only a confirmation counts as a blank password rather than as a mismatch.
        QTest::newRow("confirmation only") << QStringList{"Chief", "", "x", "Reader", "", ""} << blank << false;
        // Mismatches come with the critical icon; blank and short-key refusals do not.
        QTest::newRow("confirmation differs")
            << QStringList{"Ann", "pw-ann", "pw-Ann", "Reader", "", ""} << "Password does not match." << true;
        // abcd followed by a blank is five characters, yet it gets the short-key refusal.
        QTest::newRow("super without key")
            << QStringList{"Ann", "pw-ann", "pw-ann", "Super Administrator", "abcd ", "abcd "} << shortKey << false;
        QTest::newRow("super with differing keys")
            << QStringList{"Ann", "pw-ann", "pw-ann", "Super Administrator", "abcde", "abcdf"}
            << "Security key does not match." << true;
        QTest::newRow("super complete")
            << QStringList{"Ann", "pw-ann", "pw-ann", "Super Administrator", "abcde", "abcde"} << "" << false;
    }

    void theUserWindowRefusesIncompleteEntries()
    {
        QFETCH(QStringList, form);
        QFETCH(QString, refusal);
        QFETCH(bool, error);
        ScriptedDialogs dialogs;
        vqUserColl users;
        users.UpdateUser(entry(QStringLiteral("Chief"), QStringLiteral("password"), 3), dialogs);
        const UserFormCheck::Refusal result
            = UserFormCheck::check(users, {form[0], form[1], form[2], form[3], form[4], form[5]});
        QCOMPARE(result.text, refusal);
        // The icon is compared only for refused forms.
        if (!refusal.isEmpty())
            QCOMPARE(result.icon == Dialogs::Icon::Critical, error);
    }

    void relayRestrictionsByLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("expected");
        // ownText is the string stored for Op_1: character 0 allows channel 1's raise relay,
        // character 1 bars its lower relay, and the other 62 characters allow.
        const QString open(64, QLatin1Char('1'));
        const QString ownText = QStringLiteral("10") + QString(62, QLatin1Char('1'));
        // Administrators and super administrators get every relay open, whatever pair the site
        // holds.
        QTest::newRow("administrator") << 2 << "Op_1" << open;
        QTest::newRow("super administrator") << 3 << "Op_1" << open;
        // A Controller's pair is found whatever the name's case, so OP_1 matches Op_1.
        QTest::newRow("controller with a pair") << 1 << "OP_1" << ownText;
        // A Controller with no pair at the site is not restricted.
        QTest::newRow("controller without a pair") << 1 << "Op_2" << open;
        // Readers and the not-logged-in level 255 get all 64 characters '0', with nothing allowed.
        QTest::newRow("reader") << 0 << "Op_1" << QString(64, QLatin1Char('0'));
        QTest::newRow("nobody") << 255 << "" << QString(64, QLatin1Char('0'));
    }

    // Op_1 may raise but not lower channel 1's relay at this site.
    void relayRestrictionsByLevel()
    {
        QFETCH(int, level);
        QFETCH(QString, user);
        QFETCH(QString, expected);
        SiteRecord site;
        site.UserRestrictions.append({QStringLiteral("Op_1"), QStringLiteral("10") + QString(62, QLatin1Char('1'))});
        QCOMPARE(UserRestrictions::effectiveRestriction(level, user, site), expected);
    }

    void aSiteWithoutRestrictionsGetsAnOpenPair()
    {
        SiteRecord site;
        // On a site with no pairs, UserRestIndex adds an all-open pair for the name and returns
        // its index, 0.
        QCOMPARE(UserRestrictions::UserRestIndex(QStringLiteral("Op_1"), site), 0);
        QCOMPARE(site.UserRestrictions.size(), 1);
        QCOMPARE(site.UserRestrictions[0].Restrictions, QString(64, QLatin1Char('1')));
        // A second lookup, in another case, finds that pair instead of adding another.
        QCOMPARE(UserRestrictions::UserRestIndex(QStringLiteral("op_1"), site), 0);
        // A pair is only added when the list is empty: with one pair present, Op_2 gets -1 and the
        // size stays 1.
        QCOMPARE(UserRestrictions::UserRestIndex(QStringLiteral("Op_2"), site), -1);
        QCOMPARE(site.UserRestrictions.size(), 1);
    }
};

// Registers the class so the shared main runs it, or runs it alone when called with -class
// AccountsTest.
KORVO_TEST(AccountsTest)
#include "tst_accounts.moc"
