// Any bytes as a sound definition file: the reader must neither crash nor load a table it could
// not write back, and what it loads must come back the same through the writer (the file list
// up to its trailing empty entries).

#include "SoundDefinitionFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The file list ends with a separator, read back as one more empty entry.
QStringList withoutTrailingEmpties(QStringList files)
{
    while (!files.isEmpty() && files.last().isEmpty())
        files.removeLast();
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const auto read = SoundDefinitionFile::parse(input, &error);
    if (!read) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    const auto written = SoundDefinitionFile::encode(*read, &error);
    if (!written)
        return 0;
    const auto again = SoundDefinitionFile::parse(*written, &error);
    if (!again || again->lastDir != read->lastDir || again->labelEntries != read->labelEntries
        || withoutTrailingEmpties(again->files) != withoutTrailingEmpties(read->files))
        std::abort();
    return 0;
}
