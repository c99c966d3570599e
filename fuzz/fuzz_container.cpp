// Any bytes as an enciphered container: reading must neither crash nor write plain content
// unless the check value matches. Any bytes as plain content: enciphered and read back, they
// come out unchanged.

#include "modMD5Shell.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

namespace {

const QByteArray Key = QByteArrayLiteral("fuzz-key");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    {
        QBuffer source(&input);
        source.open(QIODevice::ReadOnly);
        QByteArray plain;
        QBuffer target(&plain);
        target.open(QIODevice::WriteOnly);
        const auto result = modMD5Shell::ReadContainer(source, target, Key);
        if (result != modMD5Shell::ReadResult::Ok && !plain.isEmpty())
            std::abort();
    }

    QBuffer plainIn(&input);
    plainIn.open(QIODevice::ReadOnly);
    QByteArray container;
    QBuffer out(&container);
    out.open(QIODevice::WriteOnly);
    ContainerHeader header;
    header.texts[0] = input.left(40);
    const qint32 seed = size >= 4 ? qint32(data[0] | data[1] << 8 | data[2] << 16 | std::uint32_t(data[3]) << 24) : 0;
    if (!modMD5Shell::WriteContainer(plainIn, out, Key, header, ContainerVersion{"STE", 0, 0, quint8(size % 2)}, seed))
        std::abort();

    QBuffer back(&container);
    back.open(QIODevice::ReadOnly);
    QByteArray plain;
    QBuffer plainOut(&plain);
    plainOut.open(QIODevice::WriteOnly);
    if (modMD5Shell::ReadContainer(back, plainOut, Key) != modMD5Shell::ReadResult::Ok || plain != input)
        std::abort();
    return 0;
}
