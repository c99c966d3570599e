/*
 * Decides whether a stored header field was made from a given key. The field is split on "$". Four
 * parts that start with the PBKDF2 scheme are checked by deriving again with the stored iteration
 * count and salt. Any other field is taken as the older Base64 form and compared with the key's
 * Latin-1 bytes.
 */
#include "SecurityKeyVerifier.h"

#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>

namespace SecurityKeyVerifier {

namespace {

const QByteArray Scheme = QByteArrayLiteral("PBKDF2-SHA256");
constexpr int DigestBytes = 32;
// A header from outside cannot make a load spin for minutes.
constexpr int MaxIterations = 1000000;

QByteArray derive(const QString &key, const QByteArray &salt, int iterations)
{
    // The key is hashed as UTF-8 into a 32-byte PBKDF2-HMAC-SHA256 digest.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, key.toUtf8(), salt, iterations, DigestBytes);
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // Fields of different lengths never match.
    if (a.size() != b.size())
        return false;
    char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= char(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

bool matches(const QByteArray &headerField, const QString &securityKey)
{
    const QList<QByteArray> parts = headerField.split('$');
    // The scheme name must match exactly. A field that fails this test is treated as the older
    // form.
    if (parts.size() == 4 && parts[0] == Scheme) {
        bool ok = false;
        const int iterations = parts[1].toInt(&ok);
        const auto salt = QByteArray::fromBase64Encoding(parts[2], QByteArray::AbortOnBase64DecodingErrors);
        const auto digest = QByteArray::fromBase64Encoding(parts[3], QByteArray::AbortOnBase64DecodingErrors);
        // Strict Base64 decoding refuses any invalid character. A wrong digest length or an
        // iteration count of 0 or above the cap fails without deriving.
        if (!ok || iterations < 1 || iterations > MaxIterations || !salt || !digest || digest.decoded.size() != DigestBytes)
            return false;
        return sameBytes(derive(securityKey, salt.decoded, iterations), digest.decoded);
    }
    // The older form: the key itself in Base64, one byte per character.
    const auto key = QByteArray::fromBase64Encoding(headerField, QByteArray::AbortOnBase64DecodingErrors);
    // Characters outside Latin-1 cannot be converted and would not compare equal.
    return key && sameBytes(key.decoded, securityKey.toLatin1());
}

} // namespace SecurityKeyVerifier
