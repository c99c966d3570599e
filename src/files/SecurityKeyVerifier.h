#pragma once

#include <QByteArray>
#include <QString>

// What the header of an unsealed site file says about the security key it was saved with: a
// salted PBKDF2 digest of the key, "PBKDF2-SHA256$<iterations>$<salt, Base64>$<digest, Base64>",
// or in the oldest files the key itself in Base64. Such files are only read now: saving seals
// them (SealedBody), whose key check needs no verifier.
namespace SecurityKeyVerifier {

// True when the header field was made from this key, in either form.
bool matches(const QByteArray &headerField, const QString &securityKey);

} // namespace SecurityKeyVerifier
