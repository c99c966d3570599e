#pragma once

#include <QByteArray>
#include <functional>

class QIODevice;

// The sealed body of a site file: the security key stretched with Argon2id (its salt and cost in
// the clear before the body), a short check of the stretched key, and the plain content sealed
// in chunks with an authenticated stream cipher. The records written before the body are bound
// to the first chunk, so a changed byte anywhere in the file, a body cut short or chunks put in
// another order are refused whole, and a wrong key is told apart from a damaged file.
namespace SealedBody {

inline constexpr int SaltBytes = 16;
inline constexpr int KeyCheckBytes = 16;
inline constexpr int ChunkBytes = 64 * 1024;
// A file may ask for no more than a login would spend on a password.
inline constexpr quint32 MaxMemoryKiB = 256 * 1024;
inline constexpr quint32 MaxPasses = 8;

using Progress = std::function<void(double fraction)>;

// `associated` is what the file holds before the body, exactly as written.
bool write(const QByteArray &plain, QIODevice &target, const QByteArray &key, const QByteArray &associated,
           const Progress &progress = {});

enum class OpenResult { Ok, WrongKey, Damaged };

// `plain` is filled only when the result is Ok; nothing but the whole, untouched body opens.
OpenResult read(QIODevice &source, const QByteArray &key, const QByteArray &associated, QByteArray &plain,
                const Progress &progress = {});

} // namespace SealedBody
