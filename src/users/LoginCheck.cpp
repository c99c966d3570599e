#include "LoginCheck.h"

#include "vqUserColl.h"

LoginCheck::Result LoginCheck::check(const vqUserColl &users, const QString &name, const QString &password)
{
    if (!users.nameInUse(name))
        return Result::UnknownUser;
    return users.passwordMatches(name, password) ? Result::Accepted : Result::WrongPassword;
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
