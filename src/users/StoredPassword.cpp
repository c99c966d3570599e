/*
 * Keeps a password either as an Argon2id string from libsodium or, for old files, as clear text
 * that only matches() and upgrade() read. Every hashing step first needs sodiumReady(); without it
 * nothing is hashed and a hashed password matches nothing. A legacy password becomes hashed
 * through upgrade(), and a stored hash is accepted only within the cost limits that isHash()
 * enforces.
 */
#include "StoredPassword.h"

#include "SodiumReady.h"

#include <QRegularExpression>

namespace {

constexpr char HashPrefix[] = "$argon2id$";

QByteArray passwordBytes(const QString &clear)
{
    return clear.toUtf8();
}

// Compares without revealing by its running time where the texts differ.
bool sameText(const QString &a, const QString &b)
{
    // Both texts are reduced to fixed-length digests first, so sodium_memcmp always compares the
    // same number of bytes, whatever the lengths of the texts.
    unsigned char da[crypto_generichash_BYTES];
    unsigned char db[crypto_generichash_BYTES];
    const QByteArray ba = passwordBytes(a);
    const QByteArray bb = passwordBytes(b);
    crypto_generichash(da, sizeof da, reinterpret_cast<const unsigned char *>(ba.constData()),
                       std::size_t(ba.size()), nullptr, 0);
    crypto_generichash(db, sizeof db, reinterpret_cast<const unsigned char *>(bb.constData()),
                       std::size_t(bb.size()), nullptr, 0);
    return sodium_memcmp(da, db, sizeof da) == 0;
}

} // namespace

StoredPassword StoredPassword::fromClear(const QString &clear)
{
    StoredPassword stored;
    // Without a ready library the result stays unset, and it then matches nothing.
    if (!sodiumReady())
        return stored;
    const QByteArray bytes = passwordBytes(clear);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, bytes.constData(), std::size_t(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        == 0) {
        stored.m_hash = QByteArray(out);
    }
    return stored;
}

StoredPassword StoredPassword::fromLegacyClear(const QString &clear)
{
    StoredPassword stored;
    stored.m_legacyClear = clear;
    stored.m_legacy = true;
    return stored;
}

StoredPassword StoredPassword::fromHash(const QByteArray &hash)
{
    StoredPassword stored;
    if (isHash(hash))
        stored.m_hash = hash;
    return stored;
}

bool StoredPassword::isHash(const QByteArray &text)
{
    // A hash must fit crypto_pwhash_STRBYTES together with its terminating NUL, and an embedded
    // NUL would cut it short for libsodium.
    if (!text.startsWith(HashPrefix) || text.size() >= crypto_pwhash_STRBYTES || text.contains('\0'))
        return false;
    // "$argon2id$v=19$m=KIB,t=PASSES,p=LANES$salt$hash": the costs come from the file, and a
    // crafted file must not make a login hang or take gigabytes.
    static const QRegularExpression costs(QStringLiteral("^\\$argon2id\\$v=19\\$m=(\\d{1,10}),t=(\\d{1,10}),p=1\\$"));
    const QRegularExpressionMatch m = costs.match(QString::fromLatin1(text));
    // Only version 19 with one lane passes. For example m=65536,t=2 is accepted, while m=1048576
    // exceeds MaxMemoryKiB (262144) and t=9 exceeds MaxPasses.
    return m.hasMatch() && m.captured(1).toULongLong() <= MaxMemoryKiB && m.captured(2).toULongLong() <= MaxPasses;
}

bool StoredPassword::matches(const QString &clear) const
{
    if (m_legacy)
        return sameText(m_legacyClear, clear);
    if (m_hash.isEmpty() || !sodiumReady())
        return false;
    const QByteArray bytes = passwordBytes(clear);
    return crypto_pwhash_str_verify(m_hash.constData(), bytes.constData(), std::size_t(bytes.size())) == 0;
}

bool StoredPassword::needsRehash() const
{
    // libsodium returns 0 only when the hash already uses these costs, so any other result, an
    // error included, asks for a rehash.
    return !m_legacy && !m_hash.isEmpty() && sodiumReady()
        && crypto_pwhash_str_needs_rehash(m_hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
               != 0;
}

void StoredPassword::upgrade()
{
    if (!m_legacy)
        return;
    // If hashing fails, the password stays legacy, and UsersFile::encode then refuses to write the
    // file.
    StoredPassword hashed = fromClear(m_legacyClear);
    if (hashed.isSet())
        *this = hashed;
}
