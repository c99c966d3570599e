#pragma once

#include <QByteArray>
#include <QString>

// An account's password as the program keeps it: a salted Argon2id hash. A users file of the
// old kind holds passwords in the clear; such a password is kept as read until the file is
// saved again, when it is hashed (upgrade()). The clear text is never handed out.
class StoredPassword
{
public:
    // The dearest hash a users file may ask a login to compute: four times the memory and
    // the passes of what the program itself writes.
    static constexpr quint64 MaxMemoryKiB = 256 * 1024;
    static constexpr quint64 MaxPasses = 8;

    StoredPassword() = default; // no password: matches nothing

    static StoredPassword fromClear(const QString &clear);
    static StoredPassword fromLegacyClear(const QString &clear);
    // A hash as stored; not set when the text is no Argon2id hash, or one whose costs exceed
    // the limits above.
    static StoredPassword fromHash(const QByteArray &hash);

    bool isSet() const { return m_legacy || !m_hash.isEmpty(); }
    bool isLegacy() const { return m_legacy; }
    bool matches(const QString &clear) const;
    void upgrade();
    // A hash made with other costs than the program's own (older, weaker settings): it is
    // made again from the password at the next login that gives it.
    bool needsRehash() const;
    // The stored hash; empty while the password is still in its old clear form.
    QByteArray hash() const { return m_hash; }
    static bool isHash(const QByteArray &text);

private:
    QByteArray m_hash;
    QString m_legacyClear;
    bool m_legacy = false;
};
