/*
 * Checks how WorkspaceFile writes a workspace to an INI-style .kws file and reads it back, with
 * FakeHost standing in for the windows so each test can set and inspect sites, meter windows,
 * scripts and placements directly. Fixture builds a temporary home, loads the workspace options
 * from it and wires WorkspaceFile to the fake host. Tests then read written keys back with
 * ReadIniValue or compare the host's containers. The cases cover a full round trip, sites left out
 * of a save, hand-written and damaged files, new-workspace names, the save dialog, values that try
 * to start new lines, and the dialog kinds.
 */
#include "FileDialogKind.h"
#include "IniFile.h"
#include "TempHome.h"
#include "TestRegistry.h"
#include "WorkspaceFile.h"
#include "WorkspaceHost.h"
#include "WorkspaceOptions.h"

#include <QFile>
#include <QMap>
#include <QTest>

namespace {

// The windows of a workspace, kept in plain containers.
class FakeHost : public WorkspaceHost
{
public:
    // One site tab: its site-file path, the chassis count its file reported, and its meter and
    // virtual-meter windows keyed by channel or index; the defaulted == lets whole tab lists be
    // compared with QCOMPARE.
    struct Tab
    {
        QString path;
        int chassis = 0;
        QMap<int, QRectF> meters;
        QMap<int, QRectF> virtualMeters;
        bool operator==(const Tab &) const = default;
    };

    // Starts with one empty tab, so a fresh fixture already has one site.
    QList<Tab> tabs{Tab{}};
    int active = 0;
    QList<WorkspaceScriptRow> scripts;
    bool scriptWindowOpen = false;
    // A non-default placement, so a load that leaves the main window alone can be told apart from
    // one that sets it.
    WindowPlacement main{100, 200, 3000, 4000, WindowPlacement::Normal};
    std::optional<WindowPlacement> view;
    bool viewSitePerRow = false;
    QStringList loaded; // "index:path" of every site-file load
    QMap<QString, int> chassisInFile; // what loading a site file tells of its unit
    QList<int> savedSites;
    QString caption;
    QString answerSave;
    QString answerOpen;
    QList<FileDialogKind> dialogsShown;
    int optionsShown = 0;

    int siteCount() const override { return int(tabs.size()); }
    void addSite() override { tabs.append(Tab{}); }
    void removeLastSite() override { tabs.removeLast(); }
    QString siteFilePath(int site) const override { return tabs[site].path; }
    void setSiteFilePath(int site, const QString &path) override { tabs[site].path = path; }
    void loadSiteFile(int site, const QString &path) override
    {
        loaded.append(QStringLiteral("%1:%2").arg(site).arg(path));
        // QMap::value gives 0 for an unlisted path, so a site file not in chassisInFile reports no
        // extra chassis.
        tabs[site].chassis = chassisInFile.value(path);
    }
    void saveSiteFile(int site) override { savedSites.append(site); }
    int activeSite() const override { return active; }
    void setActiveSite(int site) override { active = site; }
    // Eight channels per chassis plus eight: chassis 0 gives channels 0 to 7 and chassis 1 gives 0
    // to 15, which decides which saved meter channels a load accepts.
    int channelCount(int site) const override { return 8 * tabs[site].chassis + 8; }
    std::optional<QRectF> meterWindow(int site, int channel) const override { return find(tabs[site].meters, channel); }
    void showMeterWindow(int site, int channel, const QRectF &rect) override { tabs[site].meters[channel] = rect; }
    std::optional<QRectF> virtualMeterWindow(int site, int index) const override
    {
        return find(tabs[site].virtualMeters, index);
    }
    void showVirtualMeterWindow(int site, int index, const QRectF &rect) override { tabs[site].virtualMeters[index] = rect; }
    QList<WorkspaceScriptRow> scriptRows() const override { return scripts; }
    void clearScripts() override { scripts.clear(); }
    void showScripts(const QList<WorkspaceScriptRow> &rows) override
    {
        scriptWindowOpen = true;
        scripts = rows;
    }
    WindowPlacement mainWindow() const override { return main; }
    void placeMainWindow(const WindowPlacement &placement) override { main = placement; }
    double screenWidth() const override { return 15000; }
    double screenHeight() const override { return 10000; }
    // Reports the layout through the out-parameter and the placement as the return value; nullopt
    // means no multi-view window is open.
    std::optional<WindowPlacement> multiView(bool &sitePerRow) const override
    {
        sitePerRow = viewSitePerRow;
        return view;
    }
    void showMultiView(bool sitePerRow, const std::optional<WindowPlacement> &placement) override
    {
        viewSitePerRow = sitePerRow;
        // An empty placement still opens the view with a default-constructed WindowPlacement, so
        // after this call view is never nullopt.
        view = placement.value_or(WindowPlacement{});
    }
    void workspaceRenamed(const QString &path) override { caption = path; }
    void setWorkspaceCommandsEnabled(bool) override {}
    QString chooseSaveFile(const FileDialogKind &dialog) override
    {
        dialogsShown.append(dialog);
        return answerSave;
    }
    QString chooseOpenFile(const FileDialogKind &dialog) override
    {
        dialogsShown.append(dialog);
        return answerOpen;
    }
    void showProgramOptions() override { ++optionsShown; }

private:
    // Turns a map lookup into an optional: the stored rectangle, or nullopt when no window is open
    // for that key.
    static std::optional<QRectF> find(const QMap<int, QRectF> &windows, int key)
    {
        const auto it = windows.find(key);
        return it == windows.end() ? std::nullopt : std::optional<QRectF>(*it);
    }
};

// The whole file, or an empty array when it cannot be opened.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so the file ends up holding exactly these bytes.
void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A home with its options and a workspace object over a fake host.
struct Fixture
{
    // Members are built in declaration order, so home exists before options reads its program, and
    // options and host exist before workspace takes them.
    Fixture()
        : options(*home.program)
        , workspace(*home.program, options, host)
    {
        // initialise writes a default options file when none exists and LoadWSO reads it, so each
        // test starts from default workspace options.
        options.initialise();
        options.LoadWSO();
    }

    QString file(const QString &name) const { return home.program->dataDirectory() + name; }
    // A site file that exists (its contents are the site-file loader's business).
    QString siteFile(const QString &name) const
    {
        const QString path = file(name);
        put(path, "site");
        return path;
    }

    TempHome home;
    WorkspaceOptions options;
    FakeHost host;
    WorkspaceFile workspace;
};

} // namespace

class WorkspaceFileTest : public QObject
{
    Q_OBJECT

private slots:
    void threeSitesWithWindowsAndScriptsComeBackAsTheyWere()
    {
        Fixture saving;
        FakeHost &h = saving.host;
        // The first path holds '=' to show such a path survives a save and a load; tab 1 has one
        // chassis, so its channel 12 lies within its 16 channels.
        h.tabs = {{saving.siteFile("a=b.ste"), 0, {{3, QRectF(10, 20, 300, 400)}}, {}},
                  {saving.siteFile("b.ste"), 1, {{12, QRectF(1.5, 2, 3, 4)}}, {{9, QRectF(5, 6, 7, 8)}}},
                  {saving.siteFile("c.ste"), 0, {}, {{0, QRectF(50, 60, 70, 80)}}}};
        h.active = 2;
        // The middle row is empty and gets no entry, which is why two.txt is saved as 2Script
        // while # still reads 3, and why loading gives back only the two filled rows.
        h.scripts = {{QStringLiteral("/s/one.txt"), true, QStringLiteral("60")},
                     {QString(), false, QString()},
                     {QStringLiteral("/s/two.txt"), false, QStringLiteral("5")}};
        h.view = WindowPlacement{1000, 1100, 1200, 1300, WindowPlacement::Normal};
        h.viewSitePerRow = true;
        const QString path = saving.file("three.kws");
        // Stale content must be gone after the save, so the save rewrites the whole file.
        put(path, "[Stale]\r\nOld=1\r\n");
        QVERIFY(saving.workspace.saveWorkspace(path));
        QCOMPARE(h.savedSites, QList<int>({0, 1, 2}));
        QCOMPARE(saving.options.WSOCurKWSFile(), path);
        // A save also records the file as the last workspace in the program's options file.
        QCOMPARE(ReadIniValue(QStringLiteral("KorvoController"), QStringLiteral("KWSLastFile"), saving.home.program->optionsFile()), path);
        QCOMPARE(ReadIniValue(QStringLiteral("Stale"), QStringLiteral("Old"), path), QString());
        // Meter entries are numbered across all sites; the value is site:channel, then top, left,
        // height, width, so QRectF(1.5, 2, 3, 4) on site 1, channel 12 becomes 1:12|2|1.5|4|3.
        QCOMPARE(ReadIniValue(QStringLiteral("MeterDLGs"), QStringLiteral("2DLG"), path), QStringLiteral("1:12|2|1.5|4|3"));
        QCOMPARE(ReadIniValue(QStringLiteral("Scripts"), QStringLiteral("#"), path), QStringLiteral("3"));
        QCOMPARE(ReadIniValue(QStringLiteral("Scripts"), QStringLiteral("2Script"), path), QStringLiteral("/s/two.txt|0|5"));

        Fixture loading;
        // Cleared so that matching h.main afterwards proves the placement came from the file.
        loading.host.main = WindowPlacement{};
        // Site 1's file must report one chassis, giving 16 channels, or its channel 12 meter would
        // be out of range and dropped.
        loading.host.chassisInFile[h.tabs[1].path] = 1;
        loading.workspace.LoadWorkspace(path);
        FakeHost &g = loading.host;
        QCOMPARE(g.siteCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(g.tabs[i].path, h.tabs[i].path);
            QCOMPARE(g.tabs[i].meters, h.tabs[i].meters);
            QCOMPARE(g.tabs[i].virtualMeters, h.tabs[i].virtualMeters);
        }
        // Each site file is loaded once, in order, at its own index.
        QCOMPARE(g.loaded, QStringList({"0:" + h.tabs[0].path, "1:" + h.tabs[1].path, "2:" + h.tabs[2].path}));
        QCOMPARE(g.active, 2);
        QVERIFY(g.scriptWindowOpen);
        QCOMPARE(g.scripts, QList<WorkspaceScriptRow>({h.scripts[0], h.scripts[2]}));
        QCOMPARE(g.main, h.main);
        QCOMPARE(g.view, h.view);
        QVERIFY(g.viewSitePerRow);
        QCOMPARE(g.caption, path);
        QCOMPARE(loading.options.WSOCurKWSFile(), path);
        // A complete workspace whose site files exist loads without asking the operator anything.
        QVERIFY(loading.home.dialogs.shown.empty());
    }

    void sitesMarkedDoNotSaveAreLeftOut()
    {
        Fixture f;
        f.host.tabs = {{QString::fromLatin1(WorkspaceFile::DoNotSave), 0, {{1, QRectF(1, 1, 1, 1)}}, {}},
                       {f.siteFile("kept.ste"), 0, {{2, QRectF(2, 2, 2, 2)}}, {}}};
        f.host.active = 1;
        const QString path = f.file("one.kws");
        put(path, QByteArray());
        QVERIFY(f.workspace.saveWorkspace(path));
        // Only the kept site has its file saved; the marked site gets no save call.
        QCOMPARE(f.host.savedSites, QList<int>({1}));
        QCOMPARE(ReadIniValue(QStringLiteral("WORKSPACE"), QStringLiteral("Sites"), path), QStringLiteral("1"));
        QCOMPARE(ReadIniValue(QStringLiteral("Sites"), QStringLiteral("Site1"), path), f.host.tabs[1].path);
        QCOMPARE(ReadIniValue(QStringLiteral("Sites"), QStringLiteral("Site2"), path), QString());
        // The active site was 1; with site 0 left out it is written as 0.
        QCOMPARE(ReadIniValue(QStringLiteral("WORKSPACE"), QStringLiteral("Active"), path), QStringLiteral("0"));
        QCOMPARE(ReadIniValue(QStringLiteral("MeterDLGs"), QStringLiteral("#"), path), QStringLiteral("1"));
        // The kept meter is written under site 0, its renumbered index, and the marked site's
        // meter is gone.
        QCOMPARE(ReadIniValue(QStringLiteral("MeterDLGs"), QStringLiteral("1DLG"), path), QStringLiteral("0:2|2|2|2|2"));
    }

    void loadingFollowsTheSavedEntries()
    {
        Fixture f;
        const QString site = f.siteFile("x.ste");
        const QString path = f.file("hand.kws");
        // Sites=0 and Active=7 are out of range and RECT lacks a value. Of the meters only 1DLG is
        // whole: 2DLG has three numbers, 3DLG names channel 99 of an 8-channel site, 4DLG site x.
        // Of the scripts only 1Script has three fields.
        put(path, "[WORKSPACE]\r\nSites=0\r\nActive=7\r\nRECT=0|0||0|1\r\n"
                  "[Sites]\r\nSite1=" + site.toLatin1() + "\r\n"
                  "[MeterDLGs]\r\n#=4\r\n1DLG=0:3|1200|2400|3000|4000\r\n2DLG=0:3|1|2|3\r\n3DLG=0:99|1|2|3|4\r\n4DLG=x:1|1|2|3|4\r\n"
                  "[Scripts]\r\n#=3\r\n1Script=a.txt|7|10\r\n2Script=b.txt|0\r\n3Script=c.txt|0|1|2\r\n");
        // Three tabs beforehand, so a count of one afterwards shows the load sets the site count.
        f.host.tabs = {{}, {}, {}};
        f.workspace.LoadWorkspace(path);
        QCOMPARE(f.host.siteCount(), 1);
        QCOMPARE(f.host.active, 0);
        // 1200|2400|3000|4000 is top, left, height, width, giving QRectF(2400, 1200, 4000, 3000).
        QCOMPARE(f.host.tabs[0].meters, (QMap<int, QRectF>{{3, QRectF(2400, 1200, 4000, 3000)}}));
        // A run flag of 7 reads as true.
        QCOMPARE(f.host.scripts, QList<WorkspaceScriptRow>({{QStringLiteral("a.txt"), true, QStringLiteral("10")}}));
        // The broken RECT falls back to a placement from the screen size: on 15000 by 10000, a
        // tenth as margin (1500, 1000) and four fifths as size (12000, 8000).
        QCOMPARE(f.host.main, (WindowPlacement{1500, 1000, 12000, 8000, WindowPlacement::Normal}));

        // A maximized window keeps its place; a minimized state is never restored.
        put(path, "[WORKSPACE]\r\nSites=1\r\nRECT=5|6|7|8|2\r\n");
        f.workspace.LoadWorkspace(path);
        QCOMPARE(f.host.main, (WindowPlacement{5, 6, 7, 8, WindowPlacement::Maximized}));
        // Reset, since the previous load left it Maximized; otherwise the next check could not
        // tell a kept state from a set one.
        f.host.main.state = WindowPlacement::Normal;
        put(path, "[WORKSPACE]\r\nSites=1\r\nRECT=5|6|7|8|1\r\n");
        f.workspace.LoadWorkspace(path);
        QCOMPARE(f.host.main.state, int(WindowPlacement::Normal));
    }

    void aMissingSiteFileIsOfferedToTheOperator()
    {
        Fixture f;
        const QString path = f.file("lost.kws");
        put(path, "[WORKSPACE]\r\nSites=2\r\n[Sites]\r\nSite1=/nowhere/a.ste\r\nSite2=/nowhere/b.ste\r\n");
        f.home.dialogs.answerNext(true);
        f.workspace.LoadWorkspace(path);
        // Each missing site file brings its own question.
        QCOMPARE(f.home.dialogs.count(QStringLiteral("question")), 2);
        QCOMPARE(f.home.dialogs.shown[0].text,
                 QStringLiteral("Unable to find /nowhere/a.ste.  Would you like to locate it manually?"));
        // With the first question answered yes and the host's chooser returning an empty
        // answerOpen, site 0 is loaded with an empty path, while site 1 keeps its missing path and
        // is not loaded.
        QCOMPARE(f.host.loaded, QStringList({QStringLiteral("0:")}));
        QCOMPARE(f.host.tabs[1].path, QStringLiteral("/nowhere/b.ste"));
    }

    // Each row is a file the load must refuse as a whole, with the message it must show; %1 is
    // filled with the path.
    void filesThatAreNoWorkspaceChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << false << "Can not find file: %1. Loaded defaults.";
        QTest::newRow("foreign text") << QByteArray("Dear operator,\nthis is a letter.\n") << true
                                      << "The file %1 is not a workspace file. Nothing was loaded.";
        // Twelve bytes given with an explicit length, since the data holds NUL bytes.
        QTest::newRow("binary") << QByteArray("\x00\xff[\x01]=\n\x02#=99", 12) << true
                                << "The file %1 is not a workspace file. Nothing was loaded.";
        // An INI file of another kind, with no WORKSPACE section, is refused too.
        QTest::newRow("options file") << QByteArray("[KorvoController]\r\nKWSLoadOption=1\r\n") << true
                                       << "The file %1 is not a workspace file. Nothing was loaded.";
        // A site count of 99999999 is refused outright, so no sites are added.
        QTest::newRow("absurd count") << QByteArray("[WORKSPACE]\r\nSites=99999999\r\n") << true
                                      << "The file %1 is not a workspace file. Nothing was loaded.";
    }

    void filesThatAreNoWorkspaceChangeNothing()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, exists);
        QFETCH(QString, message);
        Fixture f;
        // A current workspace is set beforehand so the check below shows that a refused load
        // clears it.
        f.options.setWSOCurKWSFile(QStringLiteral("/before.kws"));
        f.host.tabs = {{QStringLiteral("/a.ste"), 0, {{1, QRectF(1, 2, 3, 4)}}, {}}, {}};
        f.host.scripts = {{QStringLiteral("s.txt"), true, QStringLiteral("1")}};
        const FakeHost before = f.host;
        const QString path = f.file("bad.kws");
        if (exists)
            put(path, contents);
        f.workspace.LoadWorkspace(path);
        QCOMPARE(f.home.dialogs.lastText(), message.arg(path));
        QCOMPARE(f.host.tabs, before.tabs);
        QCOMPARE(f.host.main, before.main);
        QVERIFY(f.host.loaded.isEmpty());
        QCOMPARE(f.options.WSOCurKWSFile(), QString());
        // The refused file itself is not rewritten.
        if (exists)
            QCOMPARE(bytesOf(path), contents);
    }

    // The count of INT_MAX meters is followed by only two entries, the last without a line end;
    // the load must still finish and keep what is valid.
    void aTruncatedWorkspaceLoadsWhatItHolds()
    {
        Fixture f;
        const QString path = f.file("cut.kws");
        put(path, "[WORKSPACE]\r\nSites=2\r\n[Sites]\r\nSite1=/x.ste\r\nSite2=/y.ste\r\n[MeterDLGs]\r\n#=2147483647\r\n1DLG=1:2|3|4|5|6\r\n2DLG=0:1|2|3");
        f.workspace.LoadWorkspace(path);
        QCOMPARE(f.host.siteCount(), 2);
        // 1DLG=1:2|3|4|5|6 gives site 1, channel 2 and QRectF(4, 3, 6, 5); 2DLG has only three
        // numbers and is dropped, so site 0 has no meters.
        QCOMPARE(f.host.tabs[1].meters, (QMap<int, QRectF>{{2, QRectF(4, 3, 6, 5)}}));
        QVERIFY(f.host.tabs[0].meters.isEmpty());
        // A partly readable file still counts as loaded and becomes the current workspace.
        QCOMPARE(f.options.WSOCurKWSFile(), path);
    }

    void aNewWorkspaceIsNeverRead()
    {
        Fixture f;
        f.host.scripts = {{QStringLiteral("s.txt"), true, QStringLiteral("1")}};
        f.host.tabs = {{}, {}};
        // An empty path starts a new workspace: scripts are cleared and the sites are kept as they
        // are.
        f.workspace.LoadWorkspace(QString());
        QCOMPARE(f.options.WSOCurKWSFile(), QStringLiteral("New Workspace.kws"));
        QVERIFY(f.host.scripts.isEmpty());
        QCOMPARE(f.host.siteCount(), 2);
        // A path whose name holds New Workspace is not read either: the file does not exist, yet
        // no dialog appears.
        f.workspace.LoadWorkspace(f.file("My New Workspace 2.kws"));
        QVERIFY(f.home.dialogs.shown.empty());
    }

    void savingUnderANewNameAsksForIt()
    {
        Fixture f;
        f.host.tabs = {{f.siteFile("s.ste"), 0, {}, {}}};
        // An empty path opens the Save As dialog; its empty answer cancels the save, so nothing is
        // saved and false is returned.
        QVERIFY(!f.workspace.saveWorkspace(QString()));
        QCOMPARE(f.host.dialogsShown.size(), 1);
        QCOMPARE(f.host.dialogsShown[0].title, QStringLiteral("Save Workspace File As"));
        QCOMPARE(f.host.dialogsShown[0].fileName, QStringLiteral("New Workspace File"));
        QCOMPARE(f.host.optionsShown, 0);
        QVERIFY(f.host.savedSites.isEmpty());

        f.host.answerSave = f.file("chosen.kws");
        QVERIFY(f.workspace.saveWorkspace(QStringLiteral("New Workspace.kws")));
        // The dialog offers the current name without its .kws extension.
        QCOMPARE(f.host.dialogsShown[1].fileName, QStringLiteral("New Workspace"));
        // After saving under a new name, the program options are shown once.
        QCOMPARE(f.host.optionsShown, 1);
        QCOMPARE(f.options.WSOCurKWSFile(), f.host.answerSave);
        QVERIFY(QFile::exists(f.host.answerSave));
    }

    void aValueCannotPlantKeys()
    {
        Fixture f;
        const QString path = f.file("safe.kws");
        put(path, QByteArray());
        f.host.tabs = {{f.siteFile("ok.ste"), 0, {}, {}}};
        QVERIFY(f.workspace.saveWorkspace(path));
        // The bytes of a good save, to show that a refused save leaves the file untouched.
        const QByteArray good = bytesOf(path);

        // A script path holding CR LF and a section header would add lines of its own if written,
        // so the save must refuse it.
        f.host.scripts = {{QStringLiteral("x.txt|1|1\r\n[WORKSPACE]\r\nSites=9"), true, QStringLiteral("1")}};
        QVERIFY(!f.workspace.saveWorkspace(path));
        QCOMPARE(f.home.dialogs.lastText(), QStringLiteral("Unable to save workspace file: ") + path);
        QCOMPARE(bytesOf(path), good);

        // "=" inside a value is part of the value.
        f.host.scripts = {{QStringLiteral("a=b.txt"), false, QStringLiteral("Sites=9")}};
        QVERIFY(f.workspace.saveWorkspace(path));
        // Sites stays 1: the Sites=9 inside a value did not become a key.
        QCOMPARE(ReadIniValue(QStringLiteral("WORKSPACE"), QStringLiteral("Sites"), path), QStringLiteral("1"));
        f.workspace.LoadWorkspace(path);
        QCOMPARE(f.host.scripts, QList<WorkspaceScriptRow>({{QStringLiteral("a=b.txt"), false, QStringLiteral("Sites=9")}}));
    }

    void openDialogsGiveOnlyFilesThatExist()
    {
        Fixture f;
        f.host.answerOpen = f.file("absent.kws");
        // The chosen file does not exist, so no name is returned.
        QCOMPARE(f.workspace.getLoadFileName(FileDialogKind::Workspace), QString());
        f.host.answerOpen = f.siteFile("here.ste");
        QCOMPARE(f.workspace.getLoadFileName(FileDialogKind::Site), f.host.answerOpen);
        // The same existing .ste file is refused when a Bitmap is asked for.
        QCOMPARE(f.workspace.getLoadFileName(FileDialogKind::Bitmap), QString());
        // An unknown dialog kind, 42, yields an empty name.
        QCOMPARE(f.workspace.GetSaveFileName(42, QString()), QString());
        f.workspace.getLoadFileName(FileDialogKind::Script);
        // Script dialogs open in the program's scripts directory.
        QCOMPARE(f.host.dialogsShown.last().folder, f.home.program->scriptsDirectory());
        QCOMPARE(f.host.dialogsShown.last().title, QStringLiteral("Script File"));

        // For a log, forSave splits the suggested name into its stem and its extension, and rtf
        // selects filter index 3.
        const FileDialogKind log = FileDialogKind::forSave(FileDialogKind::Log, QStringLiteral("/x/today.rtf"), *f.home.program);
        QCOMPARE(log.fileName, QStringLiteral("/x/today"));
        QCOMPARE(log.defaultExtension, QStringLiteral("rtf"));
        QCOMPARE(log.filterIndex, 3);
        // A name that asks for no form of its own (a hardware log's, after the site's label) is text.
        const FileDialogKind hardware =
            FileDialogKind::forSave(FileDialogKind::Log, QStringLiteral("Tank 2.5 HW Error Log"), *f.home.program);
        // The dot in 2.5 is not taken as the start of an extension; .txt is appended and filter 1
        // chosen.
        QCOMPARE(hardware.fileName, QStringLiteral("Tank 2.5 HW Error Log.txt"));
        QCOMPARE(hardware.defaultExtension, QStringLiteral("txt"));
        QCOMPARE(hardware.filterIndex, 1);
    }
};

KORVO_TEST(WorkspaceFileTest)
#include "tst_workspacefile.moc"
