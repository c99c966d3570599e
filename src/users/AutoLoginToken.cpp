/*
 * Makes random auto-login tokens with libsodium and checks a token against a stored hexadecimal
 * digest of it.
 */
#include "AutoLoginToken.h"

#include "SodiumReady.h"

namespace AutoLoginToken {

namespace {
constexpr int TokenBytes = 32;
constexpr int DigestBytes = crypto_generichash_BYTES;
} // namespace

QByteArray generate()
{
    if (!sodiumReady())
        return {};
    QByteArray raw(TokenBytes, '\0');
    randombytes_buf(raw.data(), std::size_t(raw.size()));
    return raw.toHex();
}

QByteArray digest(const QByteArray &token)
{
    QByteArray out(DigestBytes, '\0');
    crypto_generichash(reinterpret_cast<unsigned char *>(out.data()), std::size_t(out.size()),
                       reinterpret_cast<const unsigned char *>(token.constData()), std::size_t(token.size()), nullptr,
                       0);
    return out.toHex();
}

bool isDigest(const QByteArray &text)
{
    // toHex writes lowercase, so only lowercase hex digits pass; uppercase text or any other
    // length is refused.
    if (text.size() != 2 * DigestBytes)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool matches(const QByteArray &storedDigest, const QByteArray &token)
{
    // An empty token never matches, not even a digest of empty input.
    if (!isDigest(storedDigest) || token.isEmpty() || !sodiumReady())
        return false;
    const QByteArray given = digest(token);
    // Once isDigest has passed, both sides are 64 characters long, and sodium_memcmp compares them
    // in constant time.
    return sodium_memcmp(given.constData(), storedDigest.constData(), std::size_t(given.size())) == 0;
}

} // namespace AutoLoginToken
