/*
 * Tests emptying the program's data folder on uninstall. UninstallOptions turns the chosen kinds,
 * or "delete all", into file patterns, DataFolderCleanup::deleteFiles removes matching files only
 * at the top level of the folder, and removeIfEmpty removes the folder only when nothing is left
 * in it. The window tests check how frmUninstallOpt links the delete-all box to the kind boxes and
 * that Proceed runs the deletion and closes the window.
 */
#include "DataFolderCleanup.h"
#include "TempHome.h"
#include "TestRegistry.h"
#include "UninstallOptions.h"
#include "frmUninstallOpt.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {

const QStringList userFiles = {"a.ste", "B.KWO", "c.kws", "d.vsf", "e.txt", "f.html", "g.kus", "other.dat", ".hidden"};

// Names are appended directly, so the folder must end with a slash; mkpath creates any missing
// parents, and opening a file for writing leaves it empty.
void makeFiles(const QString &folder, const QStringList &names)
{
    QDir().mkpath(folder);
    for (const QString &name : names) {
        QFile f(folder + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

// Hidden entries and folders are listed too and sorted without regard to case, which gives the
// expected order .hidden, a.ste, B.KWO.
QStringList left(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

using Kind = UninstallOptions::Kind;

} // namespace

class UninstallTest : public QObject
{
    Q_OBJECT

private slots:
    // From the rows: site files removes .ste and .kwo, workspaces and users remove .kws and .kus,
    // sounds and text remove .vsf, .txt and .html; the ports folder always stays.
    void deletesTheChosenKinds_data()
    {
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<QStringList>("remaining");
        QTest::newRow("site files") << QList<int>{Kind::SiteFiles}
                                    << QStringList{".hidden", "c.kws", "d.vsf", "e.txt", "f.html", "g.kus", "other.dat", "ports"};
        QTest::newRow("workspaces and users") << QList<int>{Kind::WorkspaceFiles, Kind::Users}
                                              << QStringList{".hidden", "a.ste", "B.KWO", "d.vsf", "e.txt", "f.html", "other.dat", "ports"};
        QTest::newRow("sounds and text") << QList<int>{Kind::SoundDefinitions, Kind::TextFiles}
                                         << QStringList{".hidden", "a.ste", "B.KWO", "c.kws", "g.kus", "other.dat", "ports"};
        QTest::newRow("none") << QList<int>{} << QStringList{".hidden", "a.ste", "B.KWO", "c.kws", "d.vsf", "e.txt", "f.html", "g.kus", "other.dat", "ports"};
    }

    // Delete all is on by default, so it is turned off first, otherwise the chosen kinds would not
    // limit anything.
    void deletesTheChosenKinds()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(QStringList, remaining);
        TempHome home;
        const QString data = home.program->dataDirectory();
        makeFiles(data, userFiles);
        makeFiles(data + QStringLiteral("ports/"), {"x.ste"});

        UninstallOptions options;
        options.setDeleteAll(false);
        for (int k : kinds)
            options.setKindChecked(Kind(k), true);
        // The ports subfolder's x.ste matches the site pattern but must survive.
        DataFolderCleanup::deleteFiles(data, options.chosenPatterns());
        QCOMPARE(left(data), remaining);
        // Only the folder's own files are touched.
        QCOMPARE(left(data + QStringLiteral("ports/")), QStringList{"x.ste"});
    }

    // Removing ports first lets the folder be emptied; delete all matches all nine files,
    // other.dat and .hidden included, and the count returned must equal that.
    void deleteAllEmptiesAndRemovesTheFolder()
    {
        TempHome home;
        const QString data = home.program->dataDirectory();
        makeFiles(data, userFiles);
        QVERIFY(QDir(data).rmdir(QStringLiteral("ports")));

        UninstallOptions options;
        QVERIFY(options.deleteAll());
        QCOMPARE(DataFolderCleanup::deleteFiles(data, options.chosenPatterns()), userFiles.size());
        QVERIFY(DataFolderCleanup::removeIfEmpty(data));
        QVERIFY(!QDir(data).exists());
    }

    // A fresh home's data folder still holds the ports folder, so removeIfEmpty refuses and
    // returns false.
    void folderWithSomethingLeftStays()
    {
        TempHome home;
        const QString data = home.program->dataDirectory();
        QVERIFY(!DataFolderCleanup::removeIfEmpty(data)); // still holds ports/
        QVERIFY(QDir(data).exists());
    }

    // Delete all starts checked, with every kind box partially checked and disabled; unchecking it
    // clears and enables the kinds, and checking it again restores the partial, disabled state.
    void windowCheckBoxRules()
    {
        TempHome home;
        frmUninstallOpt window(home.program->dataDirectory(), home.dialogs);
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("Uninstall KorvoController v1.0.0"));
        QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(window.deleteAllBox()->text(), QStringLiteral("Delete ALL user files in the \\Data\\ folder"));

        // All UninstallOptions::KindCount kind boxes must match both the check state and the
        // enabled state.
        const auto kindsAre = [&](Qt::CheckState state, bool enabled) {
            for (int k = 0; k < UninstallOptions::KindCount; ++k) {
                QCheckBox *box = window.kindBox(Kind(k));
                if (box->checkState() != state || box->isEnabled() != enabled)
                    return false;
            }
            return true;
        };

        QVERIFY(window.deleteAllBox()->isChecked());
        QVERIFY(window.deleteAllBox()->isEnabled());
        QVERIFY(kindsAre(Qt::PartiallyChecked, false));

        window.deleteAllBox()->click();
        QVERIFY(kindsAre(Qt::Unchecked, true));

        // An enabled kind toggles between checked and clear only.
        QCheckBox *sites = window.kindBox(Kind::SiteFiles);
        sites->click();
        QCOMPARE(sites->checkState(), Qt::Checked);
        sites->click();
        QCOMPARE(sites->checkState(), Qt::Unchecked);

        window.deleteAllBox()->click();
        QVERIFY(kindsAre(Qt::PartiallyChecked, false));

        // View opens the data folder through the dialogs object, which records the path.
        window.viewButton()->click();
        QCOMPARE(home.dialogs.opened, QStringList{home.program->dataDirectory()});
    }

    // Unchecking delete all and ticking only text files deletes e.txt and f.html and keeps the
    // folder; a second window left at delete all then empties the folder and removes it.
    void proceedDeletesAndCloses()
    {
        TempHome home;
        const QString data = home.program->dataDirectory();
        makeFiles(data, userFiles);
        QVERIFY(QDir(data).rmdir(QStringLiteral("ports")));

        frmUninstallOpt window(data, home.dialogs);
        window.show();
        window.deleteAllBox()->click();
        window.kindBox(Kind::TextFiles)->click();
        window.proceedButton()->click();
        QCOMPARE(left(data), (QStringList{".hidden", "a.ste", "B.KWO", "c.kws", "d.vsf", "g.kus", "other.dat"}));
        // The window is expected to close after Proceed, and the test waits until it is hidden.
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(QDir(data).exists());

        frmUninstallOpt again(data, home.dialogs);
        again.show();
        again.proceedButton()->click();
        QTRY_VERIFY(!again.isVisible());
        QVERIFY(!QDir(data).exists());
    }
};

KORVO_TEST(UninstallTest)
#include "tst_uninstall.moc"
