/*
 * Tests the first-run wizard window and how start-up chooses between the wizard, the login window
 * and the user window. Each test builds a fresh UsersHome, which supplies the session, the user
 * collection and a dialog recorder that can be given answers. The wizard is driven through the
 * boxes and buttons it exposes, and then its outcome, the current user and the saved users are
 * checked. ScriptedStartupWindows stands in for the real windows so that StartupUsers::run can be
 * judged by which windows it opened, in what order, and what it returned. The last test uses
 * ModalUserWindows and answers the real login window from a zero-delay timer.
 */
#include "IniFile.h"
#include "ModalUserWindows.h"
#include "StartupUsers.h"
#include "TestRegistry.h"
#include "UsersHome.h"
#include "frmLogin.h"
#include "frmWizard.h"

#include <QApplication>
#include <QTimer>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Start-up's windows answered by a script: the wizard makes the account it is given, the
// login and user windows log in whom they are told.
struct ScriptedStartupWindows : StartupWindows
{
    // Keeps a reference to home, so the struct must not outlive the UsersHome it was given.
    explicit ScriptedStartupWindows(UsersHome &home) : h(home) {}

    WizardOutcome runWizard() override
    {
        shown << QStringLiteral("wizard");
        // An empty wizardMakes plays a cancelled wizard: nothing is added and no one is logged in.
        // A name is added at level 3 and made the current user.
        if (!wizardMakes.isEmpty()) {
            h.add(wizardMakes, QStringLiteral("secret-pw"), 3);
            h.program().currentUser = wizardMakes;
        }
        // Every outcome carries port 2 and the same access code, so startUpRunsTheRightWindow can
        // check portNumber 2 whenever an account was made.
        return {wizardMakes, 2, QStringLiteral("12345678")};
    }
    void runLoginWindow() override
    {
        shown << QStringLiteral("login");
        // An empty logsIn plays a cancelled window, because it leaves no current user.
        h.program().currentUser = logsIn;
    }
    void runUserWindow() override
    {
        shown << QStringLiteral("users");
        h.program().currentUser = logsIn;
    }

    UsersHome &h;
    QString wizardMakes;
    QString logsIn;
    // The names of the windows that were opened, in call order, compared with the shown column of
    // each row.
    QStringList shown;
};

} // namespace

class WizardWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void offersTheFactoryCodeFromTheSetting()
    {
        UsersHome h;
        // Without the setting in the options file, the box shows the wizard's built-in default.
        // Once FactoryAccessCode is written under KorvoController, a newly built wizard shows that
        // value, so the setting is read when the wizard is constructed.
        QCOMPARE(frmWizard(h.session, {}).accessCodeBox()->text(), QStringLiteral("40617395"));
        WriteIniValue(QStringLiteral("KorvoController"), QStringLiteral("FactoryAccessCode"),
                      QStringLiteral("11112222"), h.session.optionsFile());
        QCOMPARE(frmWizard(h.session, {}).accessCodeBox()->text(), QStringLiteral("11112222"));
    }

    void refusesShortFields()
    {
        UsersHome h;
        frmWizard wizard(h.session, {});
        wizard.show();
        wizard.userNameBox()->setText(QStringLiteral("Chief"));
        wizard.passwordBox()->setText(QStringLiteral("chief-pw"));
        // The name has 5 characters and the password 8, so the security code must cause the
        // refusal. It has 8 characters with its padding and 4 without, so the spaces are not
        // counted toward the length.
        wizard.securityCodeBox()->setText(QStringLiteral("  abcd  "));
        wizard.proceedButton()->click();
        QCOMPARE(h.home.dialogs.lastText(),
                 QStringLiteral("Username/Password cannot be blank and must be at least 5 characters long."));
        // A refusal keeps the wizard open and adds no user.
        QVERIFY(wizard.isVisible());
        QCOMPARE(h.users.CountUsers(), 0);
    }

    // The wizard makes the super administrator, keeps the key, saves the users and hands the
    // chosen port and access code back; "Refresh" lists the ports again and keeps the choice.
    void createsTheSuperAdministrator()
    {
        UsersHome h;
        QStringList ports{QStringLiteral("COM1  /dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};
        QStringList chosen;
        // The wizard takes two callables. The first lists the port labels; the second receives the
        // chosen label and returns a port number, and here it records the label and returns 3.
        frmWizard wizard(h.session,
                         {[&] { return ports; },
                          [&](const QString &label) {
                              chosen << label;
                              return 3;
                          }});
        wizard.show();
        QCOMPARE(wizard.portList()->count(), 2);
        wizard.portList()->setCurrentIndex(1);
        // Prepending a port moves the selected entry from index 1 to index 2. After Refresh the
        // selection must follow the text, not the index.
        ports.prepend(QStringLiteral("COM2  /dev/ttyS1"));
        wizard.refreshButton()->click();
        QCOMPARE(wizard.portList()->count(), 3);
        QCOMPARE(wizard.portList()->currentText(), QStringLiteral("/dev/ttyUSB0"));

        wizard.userNameBox()->setText(QStringLiteral("Chief"));
        wizard.passwordBox()->setText(QStringLiteral("chief-pw"));
        wizard.securityCodeBox()->setText(QStringLiteral("site-key"));
        wizard.accessCodeBox()->setText(QStringLiteral("87654321"));
        wizard.proceedButton()->click();

        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        QCOMPARE(wizard.outcome().createdUser, QStringLiteral("Chief"));
        // The port callback runs exactly once, on proceed, with the label that was selected after
        // the refresh.
        QCOMPARE(chosen, QStringList{QStringLiteral("/dev/ttyUSB0")});
        QCOMPARE(wizard.outcome().portNumber, 3);
        QCOMPARE(wizard.outcome().accessCode, QStringLiteral("87654321"));
        QCOMPARE(h.program().currentUser, QStringLiteral("Chief"));
        const vqUserColl saved = h.saved();
        QCOMPARE(saved.userAl(QStringLiteral("Chief")), qint16(3));
        QCOMPARE(saved.userCreator(QStringLiteral("Chief")), QStringLiteral("Initial Install"));
        QCOMPARE(saved.securityKey, QStringLiteral("site-key"));
        QVERIFY(saved.passwordMatches(QStringLiteral("Chief"), QStringLiteral("chief-pw")));
    }

    void startUpRunsTheRightWindow_data()
    {
        // Each row gives: whether an account exists beforehand, the answer to the question about
        // running the wizard, what the scripted windows do, the windows expected in order, and
        // whether start-up proceeds.
        QTest::addColumn<bool>("accounts");
        QTest::addColumn<bool>("runWizard");
        QTest::addColumn<QString>("wizardMakes");
        QTest::addColumn<QString>("logsIn");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("proceed");
        QTest::newRow("wizard makes the account") << false << true << "Chief" << "" << QStringList{"wizard"} << true;
        QTest::newRow("wizard declined, user window")
            << false << false << "" << "" << QStringList{"users"} << false;
        // Accepting the wizard but making no account falls through to the user window. That window
        // logs in nobody either, so start-up stops.
        QTest::newRow("wizard cancelled, user window left")
            << false << true << "" << "" << QStringList{"wizard", "users"} << false;
        QTest::newRow("accounts, login window") << true << false << "" << "Chief" << QStringList{"login"} << true;
        QTest::newRow("login cancelled") << true << false << "" << "" << QStringList{"login"} << false;
    }

    void startUpRunsTheRightWindow()
    {
        QFETCH(bool, accounts);
        QFETCH(bool, runWizard);
        QFETCH(QString, wizardMakes);
        QFETCH(QString, logsIn);
        QFETCH(QStringList, shown);
        QFETCH(bool, proceed);
        UsersHome h;
        if (accounts)
            h.add(QStringLiteral("Chief"), QStringLiteral("chief-pw"), 3);
        ScriptedStartupWindows windows(h);
        windows.wizardMakes = wizardMakes;
        windows.logsIn = logsIn;
        // Queues the answer for the next question dialog. Rows that have accounts never ask, so
        // their answer goes unused.
        h.home.dialogs.answerNext(runWizard);

        const StartupUsers::Outcome outcome = StartupUsers::run(h.session, windows);
        QCOMPARE(windows.shown, shown);
        QCOMPARE(outcome.proceed, proceed);
        // The question about running the wizard is asked only when there are no accounts.
        QCOMPARE(h.home.dialogs.count(QStringLiteral("question")), accounts ? 0 : 1);
        if (!wizardMakes.isEmpty()) {
            QCOMPARE(h.program().currentUser, wizardMakes);
            QCOMPARE(outcome.wizard.portNumber, 2);
        }
    }

    // The program's own windows run modally; the login is answered once it is up.
    void startUpShowsTheRealLoginWindow()
    {
        UsersHome h;
        h.add(QStringLiteral("Chief"), QStringLiteral("chief-pw"), 3);
        ModalUserWindows windows(h.session, {});
        // A zero-delay timer fires only once the event loop runs, which happens inside the login
        // window's modal loop, so activeModalWidget is the login window at that point.
        QTimer::singleShot(0, [] {
            auto *login = qobject_cast<frmLogin *>(QApplication::activeModalWidget());
            QVERIFY(login);
            // The name is typed in lower case while the stored user is "Chief". The current user
            // still comes back as "Chief", so login matches names without regard to case and keeps
            // the stored spelling.
            login->userNameBox()->setText(QStringLiteral("chief"));
            login->passwordBox()->setText(QStringLiteral("chief-pw"));
            login->okButton()->click();
        });
        QVERIFY(StartupUsers::run(h.session, windows).proceed);
        QCOMPARE(h.program().currentUser, QStringLiteral("Chief"));
    }
};

KORVO_TEST(WizardWindowTest)
#include "tst_wizardwindow.moc"
