#pragma once

#include <QByteArray>
#include <QString>

// What a site file's header says about the security key it was saved with. The header keeps a
// salted PBKDF2 digest of the key, never the key itself, so a copied site file does not hand out
// the installation's key. Files of the older form hold the key in Base64 and still load.
namespace SecurityKeyVerifier {

// Modest on purpose: the container's check value is itself a fast digest of the key, so more
// rounds here would slow every load without making the key harder to guess.
inline constexpr int Iterations = 10000;

// "PBKDF2-SHA256$<iterations>$<salt, Base64>$<digest, Base64>" with a fresh random salt.
QByteArray make(const QString &securityKey);

// True when the header field was made from this key, in either form.
bool matches(const QByteArray &headerField, const QString &securityKey);

} // namespace SecurityKeyVerifier
