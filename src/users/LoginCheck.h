#pragma once

#include <QString>

class vqUserColl;

// What the login window's OK decides, and the box it shows when it refuses.
class LoginCheck
{
public:
    enum class Result { Accepted, UnknownUser, WrongPassword };

    // An accepted password renews a hash of weaker costs (the caller's save writes it).
    static Result check(vqUserColl &users, const QString &name, const QString &password);
    // "" for Accepted.
    static QString message(Result result);
};
