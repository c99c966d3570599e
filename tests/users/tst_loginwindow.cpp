/*
 * Drives the frmLogin window through its widgets, as a user would, on a UsersHome fixture holding
 * Chief and Op_1. After each login, refusal, cancel or log-out it checks the program's currentUser
 * and globalHold, the texts and icons shown through the home's dialogs, the calls recorded by the
 * host, the options and saved users files, and the audit trail. Fixture shows the window on
 * creation, and type fills both fields and the "do not ask again" box and then clicks OK.
 */
#include "AuditStore.h"
#include "AutoLogin.h"
#include "Dialogs.h"
#include "TestRegistry.h"
#include "UsersHome.h"
#include "frmLogin.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class LoginWindowTest : public QObject
{
    Q_OBJECT

    struct Fixture : UsersHome
    {
        // Base classes are built before members, so the UsersHome session already exists when the
        // window member is built from it.
        Fixture()
        {
            add(QStringLiteral("Chief"), QStringLiteral("chief-pw"), 3);
            add(QStringLiteral("Op_1"), QStringLiteral("operator"), 1);
            window.show();
        }
        // doNotAsk defaults to false, so every call without it also unchecks the box.
        void type(const QString &name, const QString &password, bool doNotAsk = false)
        {
            window.userNameBox()->setText(name);
            window.passwordBox()->setText(password);
            window.doNotAskAgainBox()->setChecked(doNotAsk);
            window.okButton()->click();
        }
        frmLogin window{session};
    };

private slots:
    void refusesAndClearsTheFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("nameLeft");
        // An unknown name is cleared from the name box; after a wrong password the name stays for
        // another try.
        QTest::newRow("unknown user") << "Nobody" << "operator" << "Invalid user name/password." << "";
        QTest::newRow("wrong password") << "Op_1" << "Operator" << "Incorrect user name/password." << "Op_1";
    }

    void refusesAndClearsTheFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, nameLeft);
        Fixture f;
        // The hold is on while the login window is open and must still be on after a refusal.
        QVERIFY(f.program().globalHold);
        f.type(name, password);
        QCOMPARE(f.home.dialogs.lastText(), message);
        // A refusal shows a critical message and leaves the window open with the password box
        // emptied.
        QCOMPARE(f.home.dialogs.shown.back().icon, Dialogs::Icon::Critical);
        QCOMPARE(f.window.userNameBox()->text(), nameLeft);
        QVERIFY(f.window.passwordBox()->text().isEmpty());
        QVERIFY(f.window.isVisible());
        QVERIFY(f.program().currentUser.isEmpty());
        QVERIFY(f.program().globalHold);
    }

    // "Do not ask again" remembers the user with a token kept in the saved users file, so the
    // next start logs in from the files alone; logging in without it forgets the user again.
    void acceptsAndRemembersTheUserWhenAsked()
    {
        Fixture f;
        // The name is typed in lower case; currentUser gets the stored spelling.
        f.type(QStringLiteral("op_1"), QStringLiteral("operator"), true);
        QVERIFY(!f.window.isVisible());
        QCOMPARE(f.window.result(), int(QDialog::Accepted));
        QCOMPARE(f.program().currentUser, QStringLiteral("Op_1"));
        QVERIFY(!f.program().globalHold);
        // The host is told once to apply the account's level and name.
        QCOMPARE(f.host.calls, QStringList{QStringLiteral("apply 1 Op_1")});
        const QString options = f.session.optionsFile();
        // The user to log in is read back from the saved users file and the options file alone.
        QCOMPARE(AutoLogin::userToLogIn(f.saved(), options), QStringLiteral("Op_1"));

        // A second window on the same session, with the box left unchecked, logs Chief in and
        // turns automatic login off.
        frmLogin again(f.session);
        again.show();
        again.userNameBox()->setText(QStringLiteral("Chief"));
        again.passwordBox()->setText(QStringLiteral("chief-pw"));
        again.okButton()->click();
        QCOMPARE(f.program().currentUser, QStringLiteral("Chief"));
        QVERIFY(!AutoLogin::isOn(options));
        QVERIFY(AutoLogin::userToLogIn(f.saved(), options).isEmpty());
    }

    // A failed login is kept with the name as typed and never the password; so are the login
    // and the log-out that follow.
    void loginsFailuresAndLogOutsAreAudited()
    {
        Fixture f;
        // The audit database is placed in the program's data directory, and its warnings go to
        // qWarning.
        AuditStore audit(f.program().dataDirectory() + QStringLiteral("history.sqlite"), f.program().clock(),
                         [](const QString &m) { qWarning() << m; });
        f.program().setAuditTrail(&audit);
        const QString typed = QStringLiteral("Operat0r-secret");
        f.type(QStringLiteral("Op_1"), typed);
        f.type(QStringLiteral("op_1"), QStringLiteral("operator"));
        f.session.LogOut();
        // The trail is detached before reading, so nothing else is recorded.
        f.program().setAuditTrail(nullptr);

        const auto records = audit.records();
        // Exactly three records, in order: the failure, the login and the log-out.
        QCOMPARE(records.size(), size_t(3));
        QCOMPARE(records[0].entry.action, QStringLiteral("Login failed"));
        QCOMPARE(records[0].entry.user, QStringLiteral("Op_1"));
        QCOMPARE(records[0].entry.result, QStringLiteral("Incorrect user name/password."));
        QCOMPARE(records[1].entry.action, QStringLiteral("Login"));
        // The login was typed as "op_1", but the record holds the stored spelling.
        QCOMPARE(records[1].entry.user, QStringLiteral("Op_1"));
        QCOMPARE(records[1].entry.level, 1);
        QCOMPARE(records[2].entry.action, QStringLiteral("Logout"));
        QCOMPARE(records[2].entry.user, QStringLiteral("Op_1"));
        // Every file in the data directory, audit database included, is searched byte by byte for
        // the wrong password typed and for the right one.
        for (const QString &name : QDir(f.program().dataDirectory()).entryList(QDir::Files)) {
            QFile file(f.program().dataDirectory() + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY2(!bytes.contains(typed.toUtf8()) && !bytes.contains(QByteArray("operator")), qPrintable(name));
        }
    }

    void cancelLogsNobodyInAndEndsTheHold()
    {
        Fixture f;
        // Someone is logged in beforehand, to show that cancelling clears currentUser rather than
        // leaving the earlier user.
        f.program().currentUser = QStringLiteral("Chief");
        QTest::keyClick(&f.window, Qt::Key_Escape);
        QVERIFY(!f.window.isVisible());
        QVERIFY(f.program().currentUser.isEmpty());
        QVERIFY(!f.program().globalHold);
    }

    void logOutThenLogInGoesThroughTheSitesWindow()
    {
        UsersHome h;
        h.add(QStringLiteral("Chief"), QStringLiteral("chief-pw"), 3);
        h.program().currentUser = QStringLiteral("Chief");
        h.session.LogOut();
        QVERIFY(h.program().currentUser.isEmpty());
        // A log-out makes these host calls in this order, with an empty name in the apply call.
        QCOMPARE(h.host.calls, (QStringList{QStringLiteral("apply 255 "), QStringLiteral("disconnect"),
                                            QStringLiteral("login"), QStringLiteral("close config")}));

        // Whoever logs in gets the sites back on their lines.
        h.host.calls.clear();
        // The host hook sets a user as if someone logged in at the window, so LogIn ends with the
        // extra reconnect.
        h.host.onLoginWindow = [&h] { h.program().currentUser = QStringLiteral("Chief"); };
        h.session.LogIn();
        QCOMPARE(h.host.calls, (QStringList{QStringLiteral("disconnect"), QStringLiteral("login"),
                                            QStringLiteral("close config"), QStringLiteral("reconnect")}));
    }
};

KORVO_TEST(LoginWindowTest)
#include "tst_loginwindow.moc"
