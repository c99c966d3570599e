// Any bytes as a site file, loaded into a site with a fixed security key.
// - Loading never crashes; unless the file loads, the site keeps every setting
//   and its file path. Loaded or not, no file is left beside the site file (the plain text
//   never touches the disk).
// (Enciphering and reading back is fuzz_container's part; each key check here costs thousands of
// digest rounds, so this target only reads.)

#include "SiteExport.h"
#include "SiteFile.h"
#include "TempHome.h"
#include "FuzzApplication.h"

#include <QDir>
#include <cstdint>
#include <cstdlib>

namespace {

const QString Key = QStringLiteral("fuzz-key");

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ensureFuzzApplication();
    // Every input is written to a file: a folder in memory keeps that cheap.
    static const bool inMemory = QDir(QStringLiteral("/dev/shm")).exists() && qputenv("TMPDIR", "/dev/shm");
    static TempHome home;
    static SiteExport exporter(*home.program);
    static SiteFile files(*home.program, exporter);
    static const QString folder = home.program->dataDirectory() + QStringLiteral("sites/");
    static const QString path = folder + QStringLiteral("fuzz.ksf");
    Q_UNUSED(inMemory);
    Program &program = *home.program;

    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QDir().mkpath(folder);
    put(path, input);
    const QStringList before = filesIn(folder);
    const QByteArray settings = exporter.exportText(true, 0, false);
    const QString sitePath = program.siteData(0).record.SiteFile;
    const SiteFile::LoadResult loaded = files.LoadSite(0, path, Key);
    if (filesIn(folder) != before)
        std::abort();
    if (loaded != SiteFile::LoadResult::Loaded
        && (exporter.exportText(true, 0, false) != settings || program.siteData(0).record.SiteFile != sitePath))
        std::abort();
    program.setSiteDefaults(0);
    program.messageLog().clear();
    home.dialogs.shown.clear();
    return 0;
}
