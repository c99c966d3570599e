// Any bytes as an INI file, an options file and a workspace file. The first line of the input
// names "section|key|other key"; the rest is the file.
// - Reading never crashes and gives at most the longest value.
// - A value read and written back under the same names reads back the same, leaves the other
//   key as it stood, and a refused write leaves the file byte for byte as it was.
// - The options read, saved and read again are the same options.
// - A workspace loaded, saved and loaded into fresh windows gives the same tabs, meter windows
//   and script list.

#include "IniFile.h"
#include "TempHome.h"
#include "WorkspaceFile.h"
#include "WorkspaceHost.h"
#include "WorkspaceOptions.h"
#include "FuzzApplication.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <cstdint>
#include <cstdlib>

namespace {

// The windows of a workspace in plain containers; one channel page per site.
class Windows : public WorkspaceHost
{
public:
    struct Tab
    {
        QString path;
        QMap<int, QString> meters;
        QMap<int, QString> virtualMeters;
        bool operator==(const Tab &) const = default;
    };

    QList<Tab> tabs{Tab{}};
    int active = 0;
    QList<WorkspaceScriptRow> scripts;
    WindowPlacement main{100, 200, 3000, 4000, WindowPlacement::Normal};
    std::optional<WindowPlacement> view;
    bool viewSitePerRow = false;

    // A rectangle as the file keeps it, so that comparing two reads ignores float rounding.
    static QString rectText(const QRectF &rect)
    {
        return WindowPlacement{rect.left(), rect.top(), rect.width(), rect.height(), 0}.toText();
    }
    static QRectF rectOf(const QString &text)
    {
        const QStringList parts = text.split(QLatin1Char('|'));
        return QRectF(parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble());
    }

    int siteCount() const override { return int(tabs.size()); }
    void addSite() override { tabs.append(Tab{}); }
    void removeLastSite() override { tabs.removeLast(); }
    QString siteFilePath(int site) const override { return tabs[site].path; }
    void setSiteFilePath(int site, const QString &path) override { tabs[site].path = path; }
    void loadSiteFile(int, const QString &) override {}
    void saveSiteFile(int) override {}
    int activeSite() const override { return active; }
    void setActiveSite(int site) override { active = site; }
    int channelCount(int) const override { return 8; }
    std::optional<QRectF> meterWindow(int site, int channel) const override { return find(tabs[site].meters, channel); }
    void showMeterWindow(int site, int channel, const QRectF &rect) override { tabs[site].meters[channel] = rectText(rect); }
    std::optional<QRectF> virtualMeterWindow(int site, int index) const override
    {
        return find(tabs[site].virtualMeters, index);
    }
    void showVirtualMeterWindow(int site, int index, const QRectF &rect) override
    {
        tabs[site].virtualMeters[index] = rectText(rect);
    }
    QList<WorkspaceScriptRow> scriptRows() const override { return scripts; }
    void clearScripts() override { scripts.clear(); }
    void showScripts(const QList<WorkspaceScriptRow> &rows) override { scripts = rows; }
    WindowPlacement mainWindow() const override { return main; }
    void placeMainWindow(const WindowPlacement &placement) override { main = placement; }
    double screenWidth() const override { return 15000; }
    double screenHeight() const override { return 10000; }
    std::optional<WindowPlacement> multiView(bool &sitePerRow) const override
    {
        sitePerRow = viewSitePerRow;
        return view;
    }
    void showMultiView(bool sitePerRow, const std::optional<WindowPlacement> &placement) override
    {
        viewSitePerRow = sitePerRow;
        view = placement.value_or(WindowPlacement{});
    }
    void workspaceRenamed(const QString &) override {}
    void setWorkspaceCommandsEnabled(bool) override {}
    QString chooseSaveFile(const FileDialogKind &) override { return {}; }
    QString chooseOpenFile(const FileDialogKind &) override { return {}; }
    void showProgramOptions() override {}

private:
    static std::optional<QRectF> find(const QMap<int, QString> &windows, int key)
    {
        const auto it = windows.find(key);
        return it == windows.end() ? std::nullopt : std::optional<QRectF>(rectOf(*it));
    }
};

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void checkValueRoundTrip(const QString &path, const QString &section, const QString &key, const QString &otherKey)
{
    const QString value = ReadIniValue(section, key, path);
    if (value.size() > MaxIniValueLength)
        std::abort();
    const bool otherIsSame = otherKey.trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0;
    const QString other = ReadIniValue(section, otherKey, path);
    const QByteArray before = bytesOf(path);
    if (WriteIniValue(section, key, value, path) != 1) {
        if (bytesOf(path) != before)
            std::abort();
        return;
    }
    if (ReadIniValue(section, key, path) != value || (!otherIsSame && ReadIniValue(section, otherKey, path) != other))
        std::abort();
}

void checkOptionsRoundTrip(Program &program, const QByteArray &file)
{
    put(program.optionsFile(), file);
    WorkspaceOptions options(program);
    options.LoadWSO();
    if (options.KWSOption() < WorkspaceOptions::LoadNew || options.KWSOption() > WorkspaceOptions::LoadDefined)
        std::abort();
    if (!options.save())
        return;
    WorkspaceOptions again(program);
    again.LoadWSO();
    if (again.KWSOption() != options.KWSOption() || again.WSOCurKWSFile() != options.WSOCurKWSFile()
        || again.WSODefKWSFile() != options.WSODefKWSFile())
        std::abort();
}

// What a save keeps of the windows: the tabs not marked as unsaved, the script rows with a file.
Windows saved(const Windows &windows)
{
    Windows kept;
    kept.tabs.clear();
    for (const Windows::Tab &tab : windows.tabs) {
        if (tab.path != QLatin1String(WorkspaceFile::DoNotSave))
            kept.tabs.append(tab);
    }
    for (const WorkspaceScriptRow &row : windows.scripts) {
        if (!row.file.isEmpty())
            kept.scripts.append(row);
    }
    return kept;
}

void checkWorkspaceRoundTrip(Program &program, const QString &path)
{
    WorkspaceOptions options(program);
    Windows first;
    WorkspaceFile(program, options, first).LoadWorkspace(path);
    const QString copy = program.dataDirectory() + QStringLiteral("copy.kws");
    put(copy, QByteArray());
    if (!WorkspaceFile(program, options, first).saveWorkspace(copy))
        return;
    Windows second;
    WorkspaceFile(program, options, second).LoadWorkspace(copy);
    const Windows expected = saved(first);
    // A script row rebuilt longer than a value may be comes back cut.
    for (const WorkspaceScriptRow &row : expected.scripts) {
        if (row.file.size() + row.interval.size() + 3 > MaxIniValueLength)
            return;
    }
    const Windows got = saved(second);
    if (got.tabs.size() != qMax<qsizetype>(expected.tabs.size(), 1) || got.scripts != expected.scripts)
        std::abort();
    for (qsizetype i = 0; i < expected.tabs.size(); ++i) {
        if (got.tabs[i] != expected.tabs[i])
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ensureFuzzApplication();
    // Every input writes several files, each synced to disk: a folder in memory keeps that cheap.
    static const bool inMemory = QDir(QStringLiteral("/dev/shm")).exists() && qputenv("TMPDIR", "/dev/shm");
    static TempHome home;
    Q_UNUSED(inMemory);
    static const QString path = home.program->dataDirectory() + QStringLiteral("fuzz.ini");

    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype lineEnd = input.indexOf('\n');
    const QByteArray file = lineEnd < 0 ? input : input.mid(lineEnd + 1);
    const QStringList names = QString::fromLatin1(lineEnd < 0 ? QByteArray() : input.left(lineEnd)).split(QLatin1Char('|'));

    put(path, file);
    checkValueRoundTrip(path, names.value(0), names.value(1), names.value(2));
    checkOptionsRoundTrip(*home.program, file);
    put(path, file);
    checkWorkspaceRoundTrip(*home.program, path);
    home.dialogs.shown.clear();
    return 0;
}
