/*
 * Builds and opens the enciphered container. A 4-byte little-endian seed R and a 16-byte check
 * value, the digest of "key:R", follow the header and version records. Each 16-byte block of the
 * body is XORed with the digest of the key and a counter that starts at ~R and goes up by one per
 * block. A right key is recognised from the check value before any body byte is written. The same
 * cipherBody serves both directions because XOR undoes itself.
 */
#include "modMD5Shell.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QIODevice>
#include <QRandomGenerator>
#include <QtEndian>

namespace modMD5Shell {

namespace {

constexpr int BlockSize = 16;

bool knownMode(int mode)
{
    return mode == 0 || mode == 1;
}

// Enciphers or deciphers (the same operation) everything left in `in`, counting from the
// complement of the seed. The event loop runs after every block so that a long file leaves the
// window responsive.
bool cipherBody(QIODevice &in, QIODevice &out, const QByteArray &key, int mode, qint32 seed, const Progress &progress)
{
    const qint64 total = in.size() - in.pos();
    qint64 done = 0;
    // For seed 5 the counter starts at ~5, which is -6 as qint32, so the first block uses
    // "key:-6", the next "key:-5", and so on.
    quint32 counter = ~quint32(seed); // unsigned: the count wraps instead of overflowing
    for (;;) {
        const QByteArray block = in.read(BlockSize);
        if (block.isEmpty())
            break;
        // The digest is always 16 bytes long, so a shorter last block takes only its first bytes.
        // A 5-byte tail uses 5 bytes of keystream.
        const QByteArray keystream = HASH(CounterText(key, qint32(counter)), mode).left(block.size());
        const QByteArray enciphered = XorStrings(block, keystream);
        // XorStrings returns empty when the lengths differ, and a short device write also fails,
        // so either one stops the body with false.
        if (enciphered.size() != block.size() || out.write(enciphered) != enciphered.size())
            return false;
        ++counter;
        done += block.size();
        if (progress)
            progress(total > 0 ? double(done) / double(total) : 1.0);
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    // An empty read before the end of the input means the device failed, not that the body ended,
    // so this reports false.
    return in.atEnd();
}

QByteArray seedBytes(qint32 seed)
{
    char bytes[4];
    // Little-endian on every platform, so a file written on one host reads back on another.
    qToLittleEndian(seed, bytes);
    return QByteArray(bytes, 4);
}

} // namespace

QByteArray HASH(const QByteArray &text, int mode)
{
    if (!knownMode(mode))
        return {};
    const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Md5);
    if (mode == 1)
        return digest;
    // Files written in mode 0 depend on this pairing, which starts at the second digit.
    const QByteArray hex = digest.toHex().toUpper();
    QByteArray result(BlockSize, '\0');
    // For k = 1 the pair is hex digits 1 and 2, counting from 0. For k = 16, mid(31, 2) finds only
    // digit 31, so the last byte is that one digit: "A" gives 10.
    for (int k = 1; k <= BlockSize; ++k)
        result[k - 1] = char(hex.mid(2 * k - 1, 2).toInt(nullptr, 16));
    return result;
}

QByteArray XorStrings(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return {};
    QByteArray result(a.size(), '\0');
    for (qsizetype i = 0; i < a.size(); ++i)
        result[i] = char(a[i] ^ b[i]);
    return result;
}

QByteArray CounterText(const QByteArray &key, qint32 counter)
{
    return key + CounterSeparator + QByteArray::number(counter);
}

qint32 NewSeed()
{
    // The bound keeps the top bit clear, so the qint32 seed is never negative.
    return qint32(QRandomGenerator::system()->bounded(quint32(0x80000000u)));
}

bool WriteContainer(QIODevice &plain, QIODevice &target, const QByteArray &key, const ContainerHeader &header,
                    const ContainerVersion &version, qint32 seed, const Progress &progress)
{
    const int mode = version.keystreamMode;
    // The mode is checked before anything is written, so a bad mode leaves the target untouched.
    if (!knownMode(mode) || !header.write(target) || !version.write(target))
        return false;
    // The check value uses the seed itself ("key:5"), while the body starts at ~seed, so the two
    // never use the same counter text.
    const QByteArray prefix = seedBytes(seed) + HASH(CounterText(key, seed), mode);
    if (target.write(prefix) != prefix.size())
        return false;
    if (progress)
        progress(0.0);
    return cipherBody(plain, target, key, mode, seed, progress);
}

ReadResult ReadContainer(QIODevice &source, QIODevice &plain, const QByteArray &key, ContainerHeader *header,
                         ContainerVersion *version, const Progress &progress)
{
    ContainerHeader h;
    ContainerVersion v;
    // The records are handed back even when they are incomplete, so a caller can still see how far
    // the read got.
    const bool complete = h.read(source) && v.read(source);
    if (header)
        *header = h;
    if (version)
        *version = v;
    const QByteArray seed = source.read(4);
    const QByteArray check = source.read(BlockSize);
    if (!complete || seed.size() != 4 || check.size() != BlockSize)
        return ReadResult::NotAContainer;
    const qint32 r = qFromLittleEndian<qint32>(seed.constData());
    // An unknown mode makes HASH return empty, which never equals the 16-byte check, so it shows
    // up as WrongKey.
    if (HASH(CounterText(key, r), v.keystreamMode) != check)
        return ReadResult::WrongKey;
    if (progress)
        progress(0.0);
    // Any device failure in the body, reading or writing, is reported as WriteFailed.
    return cipherBody(source, plain, key, v.keystreamMode, r, progress) ? ReadResult::Ok : ReadResult::WriteFailed;
}

} // namespace modMD5Shell
