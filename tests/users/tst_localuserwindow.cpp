/*
 * Drives the local user window through its widgets. A Fixture builds a temporary home with its
 * session, an optional set of three accounts, one site record and the LocalUserAccounts that links
 * them, then opens frmLocalUser over them. Tests fill the form and click buttons, then check the
 * dialogs shown, the in-memory collection, the users file read back through saved(), the site's
 * restriction pairs and how often the workspace was saved. RestrictionDraft is also tested on its
 * own, outside the window, for which pair its working copy is written back to.
 */
#include "LocalUserAccounts.h"
#include "RestrictionDraft.h"
#include "SiteRecord.h"
#include "TestRegistry.h"
#include "UsersHome.h"
#include "frmLocalUser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Returns the list's item texts in display order, so whole lists can be compared at once.
QStringList entries(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

class LocalUserWindowTest : public QObject
{
    Q_OBJECT

    // The user window on the current site, opened by the user named (nobody for first use).
    struct Fixture : UsersHome
    {
        // When a name is given, accounts at levels 3, 2 and 1 are added and that name becomes the
        // current user before the window opens; with no name the collection stays empty and the
        // window opens for first use.
        explicit Fixture(const QString &loggedIn = QString())
        {
            if (!loggedIn.isEmpty()) {
                add(QStringLiteral("Chief"), QStringLiteral("chief-pw"), 3);
                add(QStringLiteral("Boss_2"), QStringLiteral("boss-pw"), 2);
                add(QStringLiteral("Op_1"), QStringLiteral("operator"), 1);
                program().currentUser = loggedIn;
            }
            window = std::make_unique<frmLocalUser>(accounts);
            window->show();
        }
        // Sets every box, including both key boxes, which default to empty, then presses Add; the
        // results are read afterwards from the dialogs, the collection and the file.
        void fill(const QString &name, const QString &password, const QString &confirmation, const QString &level,
                  const QString &key = QString(), const QString &keyConfirmation = QString())
        {
            window->userNameBox()->setText(name);
            window->passwordBox()->setText(password);
            window->confirmationBox()->setText(confirmation);
            window->levelList()->setCurrentText(level);
            window->keyBox()->setText(key);
            window->keyConfirmationBox()->setText(keyConfirmation);
            window->addButton()->click();
        }
        void select(const QString &name)
        {
            // Matches by prefix because list entries carry the level in brackets, for example Op_1
            // (Controller).
            const auto found = window->userList()->findItems(name, Qt::MatchStartsWith);
            QVERIFY(!found.isEmpty());
            window->userList()->setCurrentItem(found.first());
        }

        SiteRecord site;
        int workspaceSaves = 0;
        // accounts is declared after site and workspaceSaves because it refers to both, and
        // members are built in declaration order; each workspace save the accounts ask for raises
        // the counter.
        LocalUserAccounts accounts{session, &site, [this] { ++workspaceSaves; }};
        std::unique_ptr<frmLocalUser> window;
    };

private slots:
    // First use: only a super administrator can be made; with a valid key it becomes the
    // current user and the window turns into the ordinary user window.
    void firstUseMakesTheSuperAdministrator()
    {
        Fixture f;
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Enter Super Admin Name and Password"));
        QCOMPARE(f.window->levelList()->currentText(), QStringLiteral("Super Administrator"));
        QVERIFY(!f.window->levelList()->isEnabled());
        QVERIFY(f.window->keyFrame()->isVisible());

        // A four-character key is refused, and no account is made.
        f.fill(QStringLiteral("Chief"), QStringLiteral("chief-pw"), QStringLiteral("chief-pw"),
               QStringLiteral("Super Administrator"), QStringLiteral("key1"), QStringLiteral("key1"));
        QCOMPARE(f.home.dialogs.lastText(),
                 QStringLiteral("Security key cannot be blank and must be at least 5 characters long."));
        QCOMPARE(f.users.CountUsers(), 0);

        // The answer for the next question is set before the close attempt, and the
        // incomplete-configuration question is what receives it.
        f.home.dialogs.answerNext(true);
        f.window->close();
        QVERIFY(f.window->isVisible()); // OK keeps the window open
        QCOMPARE(f.home.dialogs.shown.back().title, QStringLiteral("Incomplete Configuration."));

        f.fill(QStringLiteral("Chief"), QStringLiteral("chief-pw"), QStringLiteral("chief-pw"),
               QStringLiteral("Super Administrator"), QStringLiteral("site-key"), QStringLiteral("site-key"));
        // With a valid key, Chief is created and logged in, and the users file holds the key and
        // the creator Initial Install.
        QCOMPARE(f.program().currentUser, QStringLiteral("Chief"));
        const vqUserColl saved = f.saved();
        QCOMPARE(saved.userCreator(QStringLiteral("Chief")), QStringLiteral("Initial Install"));
        QCOMPARE(saved.securityKey, QStringLiteral("site-key"));
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Local User Accounts:"));
        QCOMPARE(entries(f.window->userList()), QStringList{QStringLiteral("Chief (Super Administrator)")});
        QVERIFY(!f.window->removeButton()->isEnabled()); // the only super administrator stays
        // Now that a super administrator is saved, closing succeeds.
        f.window->close();
        QVERIFY(!f.window->isVisible());
    }

    void refusesBadEntries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank password") << "New_1" << "" << "" << "Reader" << "Username and password cannot be blank.";
        QTest::newRow("blank name") << "" << "pw-12345" << "pw-12345" << "Reader"
                                    << "Username and password cannot be blank.";
        QTest::newRow("mismatch") << "New_1" << "pw-12345" << "pw-12346" << "Reader" << "Password does not match.";
        // The blank is named as the bad character itself, so the message starts with two spaces.
        QTest::newRow("blank in name") << "New 1" << "pw-12345" << "pw-12345" << "Reader"
                                       << "  is not a valid User Name character.";
        QTest::newRow("short key") << "New_1" << "pw-12345" << "pw-12345" << "Super Administrator"
                                   << "Security key cannot be blank and must be at least 5 characters long.";
    }

    void refusesBadEntries()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, level);
        QFETCH(QString, message);
        Fixture f(QStringLiteral("Chief"));
        f.fill(name, password, confirmation, level);
        QCOMPARE(f.home.dialogs.lastText(), message);
        // A refused entry leaves the three fixture accounts unchanged and adds no New_1.
        QCOMPARE(f.users.CountUsers(), 3);
        QVERIFY(!f.users.nameInUse(QStringLiteral("New_1")));
    }

    // A new Controller joins the current site's restrictions and the workspace is saved; an
    // update with empty password boxes keeps the password, and no box ever shows one.
    void addsAndUpdatesWithoutShowingPasswords()
    {
        Fixture f(QStringLiteral("Chief"));
        // The window keeps its size whatever level is chosen (the key's fields come and go).
        const QSize opened = f.window->size();
        // Switching between levels, including to and from Super Administrator, must never resize
        // the window.
        for (const char *level : {"Super Administrator", "Reader", "Controller"}) {
            f.window->levelList()->setCurrentText(QLatin1String(level));
            // processEvents lets pending layout changes apply before the size is read.
            QCoreApplication::processEvents();
            QCOMPARE(f.window->size(), opened);
        }
        f.fill(QStringLiteral("Op_2"), QStringLiteral("op2-pass"), QStringLiteral("op2-pass"),
               QStringLiteral("Controller"));
        QCOMPARE(f.saved().userAl(QStringLiteral("Op_2")), qint16(1));
        QCOMPARE(f.saved().userCreator(QStringLiteral("Op_2")), QStringLiteral("Chief"));
        // Only the new Controller gets a pair, all 64 characters open; the fixture's Op_1 was
        // added straight to the collection and has no pair.
        QCOMPARE(f.site.UserRestrictions.size(), 1);
        QCOMPARE(f.site.UserRestrictions[0].UserName, QStringLiteral("Op_2"));
        QCOMPARE(f.site.UserRestrictions[0].Restrictions, QString(64, QLatin1Char('1')));
        // One workspace save follows the add; the update below leaves the count at 1.
        QCOMPARE(f.workspaceSaves, 1);
        QCOMPARE(f.window->userList()->currentItem()->text(), QStringLiteral("Op_2 (Controller)"));
        QVERIFY(f.window->detailsLabel()->text().endsWith(QStringLiteral("Access Level: Controller")));
        QVERIFY(f.window->passwordBox()->text().isEmpty());
        QVERIFY(f.window->confirmationBox()->text().isEmpty());

        // Updating Op_2 with empty password boxes changes only its level; saved() rereads the file
        // to show that the old password still matches.
        f.select(QStringLiteral("Op_2"));
        f.fill(QStringLiteral("Op_2"), QString(), QString(), QStringLiteral("Administrator"));
        const vqUserColl saved = f.saved();
        QCOMPARE(saved.userAl(QStringLiteral("Op_2")), qint16(2));
        QVERIFY(saved.passwordMatches(QStringLiteral("Op_2"), QStringLiteral("op2-pass")));
        QCOMPARE(f.workspaceSaves, 1);
    }

    // An Administrator neither sees super administrators nor can reach them by typing a name,
    // and the last super administrator cannot be demoted.
    void keepsSuperAdministratorsOutOfReach()
    {
        // Boss_2 is level 2: Chief is missing from its list, and the level list offers no Super
        // Administrator.
        Fixture admin(QStringLiteral("Boss_2"));
        QCOMPARE(entries(admin.window->userList()),
                 (QStringList{QStringLiteral("Boss_2 (Administrator)"), QStringLiteral("Op_1 (Controller)")}));
        QCOMPARE(admin.window->levelList()->findText(QStringLiteral("Super Administrator")), -1);
        // Typing Chief's name by hand, in another case, neither demotes Chief nor replaces its
        // password.
        admin.fill(QStringLiteral("chief"), QStringLiteral("taken-over"), QStringLiteral("taken-over"),
                   QStringLiteral("Administrator"));
        QCOMPARE(admin.users.userAl(QStringLiteral("Chief")), qint16(3));
        QVERIFY(admin.users.passwordMatches(QStringLiteral("Chief"), QStringLiteral("chief-pw")));

        Fixture chief(QStringLiteral("Chief"));
        // Chief is the only level-3 account, so demoting it to Reader is refused.
        chief.fill(QStringLiteral("Chief"), QString(), QString(), QStringLiteral("Reader"));
        QCOMPARE(chief.home.dialogs.lastText(), QStringLiteral("At least one Super Administrator account must remain."));
        QCOMPARE(chief.users.userAl(QStringLiteral("Chief")), qint16(3));
    }

    void removesAfterAsking()
    {
        Fixture f(QStringLiteral("Chief"));
        // The remove button follows the selection: off for the sole super administrator and on for
        // Boss_2.
        f.select(QStringLiteral("Chief"));
        QVERIFY(!f.window->removeButton()->isEnabled());
        f.select(QStringLiteral("Boss_2"));
        QVERIFY(f.window->removeButton()->isEnabled());

        f.window->removeButton()->click(); // answered No
        QCOMPARE(f.home.dialogs.lastText(), QStringLiteral("Remove Boss_2?"));
        QVERIFY(f.users.nameInUse(QStringLiteral("Boss_2")));

        // Answering yes removes Boss_2 from the file, and the selection moves to the entry that
        // followed it.
        f.home.dialogs.answerNext(true);
        f.window->removeButton()->click();
        QVERIFY(!f.saved().nameInUse(QStringLiteral("Boss_2")));
        QCOMPARE(f.window->userList()->currentItem()->text(), QStringLiteral("Op_1 (Controller)"));
    }

    // Barring channel 1's lower relay leaves "10" followed by 62 characters "1" on the site.
    void editsAControllersRestrictions()
    {
        Fixture f(QStringLiteral("Chief"));
        f.select(QStringLiteral("Boss_2"));
        // Restrictions can only be edited for Controllers: the button is disabled for Boss_2 at
        // level 2 and enabled for Op_1.
        QVERIFY(!f.window->restrictionsButton()->isEnabled());
        f.select(QStringLiteral("Op_1"));
        QVERIFY(f.window->restrictionsButton()->isEnabled());
        // This site has no pairs, so opening the editor gives Op_1 one at index 0, all 64
        // characters '1' until Save.
        f.window->restrictionsButton()->click();
        QVERIFY(f.window->restrictionsFrame()->isVisible());
        QCOMPARE(f.window->restrictionsFrame()->title(), QStringLiteral("'Op_1' Restrictions"));
        // The editor lists 32 channels, and both relay boxes start checked because the pair is
        // open.
        QCOMPARE(f.window->channelList()->count(), 32);
        QCOMPARE(f.window->channelList()->item(31)->text(), QStringLiteral("Channel 32"));
        QVERIFY(f.window->raiseBox()->isChecked());
        QVERIFY(f.window->lowerBox()->isChecked());

        // Unchecking channel 1's lower box changes only the working copy.
        f.window->lowerBox()->click();
        QCOMPARE(f.site.UserRestrictions[0].Restrictions, QString(64, QLatin1Char('1'))); // not before Save
        f.window->saveRestrictionsButton()->click();
        QVERIFY(!f.window->restrictionsFrame()->isVisible());
        // Channel 1 maps to characters 0 and 1, so barring its lower relay turns character 1 to
        // '0' once saved.
        QCOMPARE(f.site.UserRestrictions[0].Restrictions, QStringLiteral("10") + QString(62, QLatin1Char('1')));
    }

    // A working copy never lands on another user's pair when the list changed meanwhile; a
    // user without a pair gets one on saving.
    void restrictionsGoBackOnlyToTheirOwner()
    {
        SiteRecord site;
        // Both pairs are given only a name; the check on Op_3 below shows such a pair holding 64
        // characters '1'.
        site.UserRestrictions = {{QStringLiteral("Op_1")}, {QStringLiteral("Op_2")}};
        RestrictionDraft draft;
        // The draft is opened by name in another case and is written back to that owner, not to
        // the position it held when opened.
        draft.open(site, QStringLiteral("op_2"));
        // Barring channel 32's raise relay sets character 62 to '0' and leaves character 63 at
        // '1', hence the ending 01.
        draft.setRaiseAllowed(32, false);
        site.UserRestrictions.removeFirst();
        site.UserRestrictions.append({QStringLiteral("Op_3")});
        draft.save(site); // Op_2 moved to the front; its old place now holds Op_3
        QCOMPARE(site.UserRestrictions[1].Restrictions, QString(64, QLatin1Char('1')));
        QVERIFY(site.UserRestrictions[0].Restrictions.endsWith(QStringLiteral("01")));

        RestrictionDraft newcomer;
        // With pairs already present, opening for Op_4 adds nothing; its pair is appended only
        // when the draft is saved.
        newcomer.open(site, QStringLiteral("Op_4"));
        QCOMPARE(site.UserRestrictions.size(), 2);
        newcomer.setLowerAllowed(1, false);
        newcomer.save(site);
        QCOMPARE(site.UserRestrictions.last().UserName, QStringLiteral("Op_4"));
        // Barring channel 1's lower relay gives the same leading 10 as in the window test.
        QVERIFY(site.UserRestrictions.last().Restrictions.startsWith(QStringLiteral("10")));
    }
};

// Registers the class so the shared main runs it, or runs it alone when called with -class
// LocalUserWindowTest.
KORVO_TEST(LocalUserWindowTest)
#include "tst_localuserwindow.moc"
