/*
 * Checks a login in two steps and maps each refusal to the text of its box.
 */
#include "LoginCheck.h"

#include "vqUserColl.h"

LoginCheck::Result LoginCheck::check(vqUserColl &users, const QString &name, const QString &password)
{
    if (!users.nameInUse(name))
        return Result::UnknownUser;
    if (!users.passwordMatches(name, password))
        return Result::WrongPassword;
    // The hash is renewed only after the password has matched, while the plain password is still
    // at hand.
    users.rehashAfterLogin(name, password);
    return Result::Accepted;
}

QString LoginCheck::message(Result result)
{
    switch (result) {
    case Result::Accepted:
        break;
    case Result::UnknownUser:
        return QStringLiteral("Invalid user name/password.");
    case Result::WrongPassword:
        return QStringLiteral("Incorrect user name/password.");
    }
    return {};
}
