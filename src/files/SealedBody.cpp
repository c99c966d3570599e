/*
 * Seals a byte buffer into a device and opens it again. The file holds, in order: the salt, the
 * pass count and the memory in KiB as 32-bit little-endian values, the key check, the stream
 * header, and then chunks. Each chunk is a 32-bit length followed by that many sealed bytes.
 * write() and read() build the same "bound" bytes from the caller's associated data and this
 * opening, and feed them to the first chunk only. read() checks every cost and length before it
 * allocates or derives anything.
 */
#include "SealedBody.h"

#include "SodiumReady.h"

#include <QIODevice>
#include <QtEndian>
#include <array>

namespace SealedBody {

namespace {

constexpr int StreamKeyBytes = crypto_secretstream_xchacha20poly1305_KEYBYTES;
// A single Argon2id output supplies both parts: the first StreamKeyBytes bytes key the stream, and
// the rest is stored in the file as the check.
constexpr int StretchedBytes = StreamKeyBytes + KeyCheckBytes;
constexpr int HeaderBytes = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr int TagBytes = crypto_secretstream_xchacha20poly1305_ABYTES;

// The stretched key: the stream key, then the check kept in the file. Wiped when it goes.
class StretchedKey
{
public:
    bool derive(const QByteArray &key, const unsigned char *salt, quint32 passes, quint32 memoryKiB)
    {
        // Fails when libsodium cannot be set up or when crypto_pwhash fails, for example because
        // it cannot get the memory it was asked for.
        return sodiumReady()
               && crypto_pwhash(m_bytes.data(), m_bytes.size(), key.constData(), std::size_t(key.size()), salt, passes,
                                std::size_t(memoryKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13)
                      == 0;
    }
    // The stream key and the check are both wiped on every path out of write() and read().
    ~StretchedKey() { sodium_memzero(m_bytes.data(), m_bytes.size()); }
    const unsigned char *streamKey() const { return m_bytes.data(); }
    const unsigned char *check() const { return m_bytes.data() + StreamKeyBytes; }

private:
    std::array<unsigned char, StretchedBytes> m_bytes{};
};

bool writeAll(QIODevice &target, const void *data, qsizetype size)
{
    // A short write counts as failure, just like an error.
    return target.write(static_cast<const char *>(data), size) == size;
}

bool readExactly(QIODevice &source, void *data, qsizetype size)
{
    // A short read counts as failure. This is how a file cut short anywhere is caught.
    return source.read(static_cast<char *>(data), size) == size;
}

void putUInt32(QByteArray &out, quint32 value)
{
    char bytes[4];
    // The byte order is fixed, so a file reads the same on any host.
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

bool readUInt32(QIODevice &source, quint32 &value)
{
    char bytes[4];
    if (!readExactly(source, bytes, 4))
        return false;
    value = qFromLittleEndian<quint32>(bytes);
    return true;
}

const unsigned char *bytesOf(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}

} // namespace

bool write(const QByteArray &plain, QIODevice &target, const QByteArray &key, const QByteArray &associated,
           const Progress &progress)
{
    if (!sodiumReady())
        return false;
    // These library costs stay within the limits read() accepts. The memory is stored in KiB so
    // that it fits in 32 bits.
    const quint32 passes = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const quint32 memoryKiB = crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024;
    std::array<unsigned char, SaltBytes> salt;
    // A fresh salt is drawn on each save, so the same key gives a different stream key for every
    // file.
    randombytes_buf(salt.data(), salt.size());
    StretchedKey stretched;
    if (!stretched.derive(key, salt.data(), passes, memoryKiB))
        return false;

    crypto_secretstream_xchacha20poly1305_state state;
    std::array<unsigned char, HeaderBytes> streamHeader;
    // Draws the random stream header that the file must carry for read() to start the same stream.
    crypto_secretstream_xchacha20poly1305_init_push(&state, streamHeader.data(), stretched.streamKey());

    QByteArray opening(reinterpret_cast<const char *>(salt.data()), SaltBytes);
    putUInt32(opening, passes);
    putUInt32(opening, memoryKiB);
    opening.append(reinterpret_cast<const char *>(stretched.check()), KeyCheckBytes);
    opening.append(reinterpret_cast<const char *>(streamHeader.data()), HeaderBytes);
    if (!writeAll(target, opening.constData(), opening.size()))
        return false;

    // Everything before the chunks is bound to the first one.
    const QByteArray bound = associated + opening;
    QByteArray sealed;
    qsizetype done = 0;
    // The do-while always writes at least one chunk. An empty body becomes a single FINAL chunk of
    // TagBytes bytes, so read() still finds its final tag.
    do {
        const qsizetype length = std::min<qsizetype>(ChunkBytes, plain.size() - done);
        // 150000 bytes give chunks of 65536, 65536 and 18928, and only the last one is tagged
        // FINAL. Exactly 131072 bytes give two chunks, with no empty chunk after them.
        const bool last = done + length == plain.size();
        sealed.resize(length + TagBytes);
        // Later chunks need no associated data, because the stream state already ties each chunk
        // to the ones before it.
        const QByteArray &ad = done == 0 ? bound : QByteArray();
        crypto_secretstream_xchacha20poly1305_push(&state, reinterpret_cast<unsigned char *>(sealed.data()), nullptr,
                                                   bytesOf(plain) + done, std::size_t(length), bytesOf(ad),
                                                   std::size_t(ad.size()),
                                                   last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
        QByteArray lengthField;
        // The length includes the tag, which is the range read() checks.
        putUInt32(lengthField, quint32(sealed.size()));
        if (!writeAll(target, lengthField.constData(), 4) || !writeAll(target, sealed.constData(), sealed.size()))
            return false;
        done += length;
        if (progress)
            progress(plain.isEmpty() ? 1.0 : double(done) / double(plain.size()));
    } while (done < plain.size());
    sodium_memzero(&state, sizeof state);
    return true;
}

OpenResult read(QIODevice &source, const QByteArray &key, const QByteArray &associated, QByteArray &plain,
                const Progress &progress)
{
    std::array<unsigned char, SaltBytes> salt;
    quint32 passes = 0;
    quint32 memoryKiB = 0;
    std::array<unsigned char, KeyCheckBytes> check;
    std::array<unsigned char, HeaderBytes> streamHeader;
    // Any field missing from the opening means the file is damaged.
    if (!readExactly(source, salt.data(), SaltBytes) || !readUInt32(source, passes) || !readUInt32(source, memoryKiB)
        || !readExactly(source, check.data(), KeyCheckBytes) || !readExactly(source, streamHeader.data(), HeaderBytes))
        return OpenResult::Damaged;
    // A crafted file must not make a load hang or take gigabytes.
    if (passes < crypto_pwhash_OPSLIMIT_MIN || passes > MaxPasses || memoryKiB * 1024ULL < crypto_pwhash_MEMLIMIT_MIN
        || memoryKiB > MaxMemoryKiB)
        return OpenResult::Damaged;

    StretchedKey stretched;
    // A failed derivation, for example from lack of memory, is reported as damage rather than as a
    // wrong key.
    if (!stretched.derive(key, salt.data(), passes, memoryKiB))
        return OpenResult::Damaged;
    // sodium_memcmp compares the bytes in constant time. A mismatch tells a wrong key apart before
    // any chunk is opened.
    if (sodium_memcmp(stretched.check(), check.data(), KeyCheckBytes) != 0)
        return OpenResult::WrongKey;

    crypto_secretstream_xchacha20poly1305_state state;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&state, streamHeader.data(), stretched.streamKey()) != 0)
        return OpenResult::Damaged;

    // The order and widths here must match the opening built in write(), or the first chunk never
    // opens.
    QByteArray bound = associated;
    bound.append(reinterpret_cast<const char *>(salt.data()), SaltBytes);
    putUInt32(bound, passes);
    putUInt32(bound, memoryKiB);
    bound.append(reinterpret_cast<const char *>(check.data()), KeyCheckBytes);
    bound.append(reinterpret_cast<const char *>(streamHeader.data()), HeaderBytes);

    // The bytes left after the opening set the scale for progress. The minimum of 1 avoids
    // dividing by zero.
    const qint64 total = std::max<qint64>(1, source.size() - source.pos());
    const qint64 start = source.pos();
    QByteArray opened;
    QByteArray sealed;
    QByteArray chunk;
    bool first = true;
    unsigned char tag = 0;
    // Only a chunk tagged FINAL ends the loop. A body cut short runs out of bytes at the next
    // length field and is reported as damaged.
    while (tag != crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
        quint32 length = 0;
        // Valid lengths run from TagBytes to ChunkBytes + TagBytes. The check comes before the
        // resize, so a length field cannot make the buffer bigger than one chunk.
        if (!readUInt32(source, length) || length < quint32(TagBytes) || length > quint32(ChunkBytes + TagBytes))
            return OpenResult::Damaged;
        sealed.resize(qsizetype(length));
        if (!readExactly(source, sealed.data(), sealed.size()))
            return OpenResult::Damaged;
        chunk.resize(sealed.size() - TagBytes);
        const QByteArray &ad = first ? bound : QByteArray();
        // Authenticates the chunk before it is used. A changed byte, a swapped or dropped chunk,
        // or different bound bytes on the first chunk all fail here.
        if (crypto_secretstream_xchacha20poly1305_pull(&state, reinterpret_cast<unsigned char *>(chunk.data()), nullptr,
                                                       &tag, bytesOf(sealed), std::size_t(sealed.size()), bytesOf(ad),
                                                       std::size_t(ad.size()))
            != 0) {
            // Clears whatever part of the chunk was written before the failure.
            sodium_memzero(chunk.data(), std::size_t(chunk.size()));
            return OpenResult::Damaged;
        }
        opened += chunk;
        first = false;
        if (progress)
            progress(double(source.pos() - start) / double(total));
    }
    // The last chunk's contents are already in `opened`, so the buffer is wiped.
    sodium_memzero(chunk.data(), std::size_t(chunk.size()));
    // Bytes after the final chunk were not written by us.
    if (!source.atEnd()) {
        sodium_memzero(opened.data(), std::size_t(opened.size()));
        return OpenResult::Damaged;
    }
    // The caller's buffer changes only here, after every chunk opened and the source ended.
    plain = opened;
    return OpenResult::Ok;
}

} // namespace SealedBody
