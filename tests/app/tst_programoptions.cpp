/*
 * Checks the program options window and the pieces it relies on: the desktop autostart entry, the
 * ini keys in the options file, auto-login for the current user, and a workspace host stubbed in
 * memory. OptionsHome builds the session, autostart and ProgramOptions over a temporary home, and
 * each test opens frmProgOptions on them. The tests then read back what Done or Browse wrote, or
 * what closing left untouched.
 */
#include "AutoLogin.h"
#include "Autostart.h"
#include "IniFile.h"
#include "ProgramOptions.h"
#include "ProgramOptionsHost.h"
#include "TempHome.h"
#include "TestRegistry.h"
#include "UserSession.h"
#include "UsersFile.h"
#include "frmProgOptions.h"
#include "vqUserColl.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QSpinBox>
#include <QTest>

namespace {

// The ini section that every options key here is read from and written to.
const QString Section = QStringLiteral("KorvoController");

// The file object's side of the options window, kept in memory.
struct WorkspaceStub : ProgramOptionsHost
{
    int KWSOption() const override { return option; }
    void setKWSOption(int value) override { option = value; }
    QString WSOCurKWSFile() const override { return current; }
    void setWSODefKWSFile(const QString &path) override { defined = path; }
    QString chooseWorkspaceFile() override { return chosen; }
    void refreshAllSites() override { ++refreshes; }

    // The host starts on start option 1 with a current workspace and no defined one. refreshes
    // counts refreshAllSites calls, so a test can tell that Done asked for a refresh.
    int option = 1;
    QString current = QStringLiteral("/ws/current.kws");
    QString defined;
    QString chosen;
    int refreshes = 0;
};

struct OptionsHome
{
    // Adds a user named Chief at level 3 and makes Chief current, so that auto-login and the
    // LastUser key have a user to record.
    OptionsHome()
    {
        users.UpdateUser({QStringLiteral("Chief"), QStringLiteral("chief-pw"), 3, QStringLiteral("Initial Install"),
                          home.clock.now()},
                         home.dialogs);
        home.program->currentUser = QStringLiteral("Chief");
    }
    QString read(const char *key) const { return ReadIniValue(Section, QLatin1String(key), home.program->optionsFile()); }
    void write(const char *key, const QString &value)
    {
        WriteIniValue(Section, QLatin1String(key), value, home.program->optionsFile());
    }
    std::unique_ptr<frmProgOptions> open()
    {
        auto window = std::make_unique<frmProgOptions>(options, workspace);
        window->show();
        return window;
    }

    // Members initialise in declaration order: users needs home.dialogs, the session needs
    // home.program and users, and options needs the session and autostart, so reordering these
    // would hand out unbuilt objects.
    TempHome home;
    QTemporaryDir autostartDir;
    vqUserColl users;
    UserSession session{*home.program, users};
    Autostart autostart{autostartDir.path(), QStringLiteral("/opt/korvo/KorvoInterface")};
    ProgramOptions options{session, autostart};
    WorkspaceStub workspace;
};

} // namespace

class ProgramOptionsTest : public QObject
{
    Q_OBJECT

private slots:
    void writesAndRemovesTheAutostartEntry()
    {
        QTemporaryDir dir;
        // The path holds a space, quotes, a dollar sign and a percent sign, each of which needs
        // escaping in a desktop entry.
        const Autostart autostart(dir.path(), QStringLiteral("/opt/korvo \"new\"/$HOME/50%/KorvoInterface"));
        QVERIFY(!autostart.isOn());
        autostart.write();
        QVERIFY(autostart.isOn());
        QFile entry(dir.filePath(QStringLiteral("KorvoController.desktop")));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QByteArray text = entry.readAll();
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        QVERIFY(text.contains("\nName=KorvoController\n"));
        // The whole path is quoted. Each inner quote and the dollar sign get a backslash, which is
        // itself doubled in the file, and the percent sign becomes %%.
        QVERIFY(text.contains("\nExec=\"/opt/korvo \\\\\"new\\\\\"/\\\\$HOME/50%%/KorvoInterface\"\n"));
        autostart.remove();
        QVERIFY(!autostart.isOn());
    }

    // The entry starts the program on its program folder; a folder that cannot be written is said, not hidden.
    void autostartSaysWhyItCannotWrite()
    {
        QTemporaryDir dir;
        const Autostart withHome(dir.filePath(QStringLiteral("autostart")), QStringLiteral("/usr/bin/KorvoInterface"),
                                 QStringLiteral("/srv/korvo home"));
        // write returns an empty string on success and an error text otherwise. A home folder adds
        // a quoted --home argument after the program.
        QCOMPARE(withHome.write(), QString());
        QFile entry(withHome.entryPath());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QVERIFY(entry.readAll().contains("\nExec=\"/usr/bin/KorvoInterface\" --home \"/srv/korvo home\"\n"));

        const QString file = dir.filePath(QStringLiteral("not-a-folder"));
        QFile blocker(file);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const Autostart autostart(file, QStringLiteral("/opt/korvo/KorvoInterface"));
        // A plain file in place of the autostart folder makes write fail with a message and no
        // entry. Removing an entry that is not there still reports no error.
        QVERIFY(!autostart.write().isEmpty());
        QVERIFY(!autostart.isOn());
        QCOMPARE(autostart.remove(), QString());

        // A line break in either path yields no entry text, so a path cannot add extra keys such
        // as a second Exec line.
        QVERIFY(Autostart::entryText(QStringLiteral("/opt/korvo\nExec=/bin/evil")).isEmpty());
        QVERIFY(Autostart::entryText(QStringLiteral("/opt/korvo"), QStringLiteral("/x\nExec=/bin/evil")).isEmpty());

        // The user folder follows XDG_CONFIG_HOME with autostart appended, and the variable is
        // unset again so later tests see the default.
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        QCOMPARE(Autostart::userDirectory(), dir.filePath(QStringLiteral("autostart")));
        qunsetenv("XDG_CONFIG_HOME");
    }

    void readsItsKeys_data()
    {
        QTest::addColumn<QString>("lcdFont");
        QTest::addColumn<bool>("lcdChecked");
        // Only the exact value 1 ticks the LCD font box. A missing key, 2 or any other text leaves
        // it clear.
        QTest::newRow("1") << "1" << true;
        QTest::newRow("missing") << "" << false;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("text") << "yes" << false;
    }

    void readsItsKeys()
    {
        QFETCH(QString, lcdFont);
        QFETCH(bool, lcdChecked);
        OptionsHome h;
        h.write("LCDFont", lcdFont);
        // Start option 2 is the one that enables Browse and shows the current workspace path.
        h.workspace.option = 2;
        h.autostart.write();
        const auto window = h.open();
        QCOMPARE(window->windowTitle(), QStringLiteral("KorvoController Options"));
        QCOMPARE(window->lcdFontBox()->isChecked(), lcdChecked);
        QVERIFY(window->startOnLoginBox()->isChecked());
        QVERIFY(!window->autoLoginBox()->isChecked());
        QVERIFY(window->startOptionButton(2)->isChecked());
        QVERIFY(window->browseButton()->isEnabled());
        QCOMPARE(window->workspaceBox()->text(), QStringLiteral("/ws/current.kws"));
    }

    // "Done" stores every box; choosing the defined workspace without browsing makes the
    // current workspace the defined one.
    void doneWritesEverything()
    {
        OptionsHome h;
        const auto window = h.open();
        QVERIFY(!window->browseButton()->isEnabled());
        window->startOnLoginBox()->setChecked(true);
        window->autoLoginBox()->setChecked(true);
        window->lcdFontBox()->setChecked(true);
        // The defaults are 31 history days and 0 audit days, and both values written here must
        // come back when the window is opened again.
        QCOMPARE(window->historyDaysBox()->value(), 31);
        window->historyDaysBox()->setValue(7);
        QCOMPARE(window->auditDaysBox()->value(), 0);
        window->auditDaysBox()->setValue(400);
        window->startOptionButton(2)->click();
        QVERIFY(window->browseButton()->isEnabled());
        window->doneButton()->click();

        QVERIFY(!window->isVisible());
        QVERIFY(h.autostart.isOn());
        QCOMPARE(h.read("LCDFont"), QStringLiteral("1"));
        QCOMPARE(h.read("HistoryDays"), QStringLiteral("7"));
        QCOMPARE(h.read("AuditDays"), QStringLiteral("400"));
        QCOMPARE(h.home.program->DisplayFontName, QStringLiteral("LCD"));
        QCOMPARE(h.read("LastUser"), QStringLiteral("Chief"));
        const vqUserColl saved = UsersFile::loadUserData(h.session.usersFile()).users;
        QCOMPARE(AutoLogin::userToLogIn(saved, h.home.program->optionsFile()), QStringLiteral("Chief"));
        QCOMPARE(h.workspace.option, 2);
        // Choosing start option 2 without browsing makes the current workspace the defined one,
        // and Done then asks for one refresh of all sites.
        QCOMPARE(h.workspace.defined, QStringLiteral("/ws/current.kws"));
        QCOMPARE(h.workspace.refreshes, 1);

        const auto again = h.open();
        again->startOnLoginBox()->setChecked(false);
        again->autoLoginBox()->setChecked(false);
        again->lcdFontBox()->setChecked(false);
        QCOMPARE(again->historyDaysBox()->value(), 7);
        QCOMPARE(again->auditDaysBox()->value(), 400);
        again->historyDaysBox()->setValue(0);
        again->doneButton()->click();
        QCOMPARE(h.read("HistoryDays"), QStringLiteral("0"));
        QVERIFY(!h.autostart.isOn());
        QCOMPARE(h.read("LCDFont"), QStringLiteral("0"));
        QCOMPARE(h.home.program->DisplayFontName, QStringLiteral("Arial"));
        // Turning auto-login off clears LastUser, and clearing the LCD box brings back the Arial
        // display font.
        QVERIFY(h.read("LastUser").isEmpty());
    }

    // "Browse" applies the boxes at once, but the start option only changes with "Done".
    void browseThenCloseKeepsTheStartOption()
    {
        OptionsHome h;
        h.workspace.chosen = QStringLiteral("/ws/chosen.kws");
        const auto window = h.open();
        window->startOptionButton(2)->click();
        window->lcdFontBox()->setChecked(true);
        window->browseButton()->click();
        QCOMPARE(window->workspaceBox()->text(), QStringLiteral("/ws/chosen.kws"));
        // Browse writes the boxes at once, so LCDFont is already 1, yet closing without Done
        // leaves start option 1 and no defined workspace.
        QCOMPARE(h.read("LCDFont"), QStringLiteral("1"));
        window->close();
        QCOMPARE(h.workspace.option, 1);
        QVERIFY(h.workspace.defined.isEmpty());
    }
};

KORVO_TEST(ProgramOptionsTest)
#include "tst_programoptions.moc"
