#pragma once

#include "vqUserColl.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// The users file "users.kus": a header of counted texts (signature, save time, two fixed
// lines, the Base64 security key), the account count, then one record per account (name,
// password and creator in Base64, level, creation date as a day number).
//
// The password field holds, Base64-encoded, either a password in the clear (files of the old
// kind) or the marker "KorvoPW2", BS, the Argon2id hash, BS, the digest of the account's
// automatic-login token (empty when it has none). A typed password cannot hold a BS, so the
// two forms never meet.
class UsersFile
{
public:
    static constexpr const char *FileName = "users.kus";
    static constexpr const char *Signature = "| KORVO-8: DO NOT MANIPULATE USER/PW SETTINGS BELOW |";

    enum class Status { Ok, Foreign, Damaged, Unreadable };

    struct Contents
    {
        Status status = Status::Ok;
        QString problem; // a message for the user when status is not Ok
        vqUserColl users; // empty unless status is Ok
    };

    static QString defaultPath(const QString &dataDirectory);

    // All or nothing: a file that is not a users file, or one that ends early or holds a value
    // out of range, gives no accounts at all and says why.
    static Contents decode(const QByteArray &bytes);
    // The file's bytes; nothing when a text is too long for its field. Passwords still in the
    // clear are hashed first.
    static std::optional<QByteArray> encode(vqUserColl &users, const QDateTime &savedAt);

    // A missing or empty file gives an empty list without a problem.
    static Contents loadUserData(const QString &userFile);
    // Writes the whole file or nothing (owner-only permissions) and returns "" or the reason
    // it failed. An existing file that does not read as a users file is first copied aside,
    // so no accounts that could not be loaded are lost.
    static QString saveUserData(vqUserColl &users, const QString &userFile, const QDateTime &savedAt);
};
