#pragma once

#include <QByteArray>

// The secret that lets one account log in at start without a password. The options file
// holds the token; the account keeps only its digest, so the options file alone is not enough
// and the users file alone does not give the token away.
namespace AutoLoginToken {

// 64 hexadecimal characters from 32 random bytes.
QByteArray generate();
// 64 hexadecimal characters.
QByteArray digest(const QByteArray &token);
bool isDigest(const QByteArray &text);
bool matches(const QByteArray &storedDigest, const QByteArray &token);

} // namespace AutoLoginToken
