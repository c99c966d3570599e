/*
 * Judges a filled-in user form in a fixed order: blank fields, then password confirmation, then,
 * for a Super Administrator only, the security key's length and confirmation. The first rule
 * broken gives the refusal; an empty Refusal lets the entry through.
 */
#include "UserFormCheck.h"

#include "AccessLevels.h"
#include "vqUserColl.h"

namespace {
constexpr int MinKeyLength = 5;
}

UserFormCheck::Refusal UserFormCheck::check(const vqUserColl &users, const Form &form)
{
    // Both boxes must be empty and the trimmed name must already exist; for a new name, empty
    // boxes count as blank.
    const bool keepsPassword = form.password.isEmpty() && form.confirmation.isEmpty()
        && users.nameInUse(form.userName.trimmed());
    if (form.userName.trimmed().isEmpty()
        || (!keepsPassword && (form.password.isEmpty() || form.confirmation.isEmpty())))
        return {QStringLiteral("Username and password cannot be blank."), Dialogs::Icon::Information};
    if (form.password != form.confirmation)
        return {QStringLiteral("Password does not match."), Dialogs::Icon::Critical};
    if (AccessLevels::fromListName(form.levelName) == AccessLevels::SuperAdministrator) {
        // Lengths are counted after trimming, so "  abcd  " has 4 characters and is refused. The
        // equality test below compares the keys as typed.
        if (form.securityKey.trimmed().size() < MinKeyLength || form.keyConfirmation.trimmed().size() < MinKeyLength)
            return {QStringLiteral("Security key cannot be blank and must be at least 5 characters long."),
                    Dialogs::Icon::Information};
        if (form.securityKey != form.keyConfirmation)
            return {QStringLiteral("Security key does not match."), Dialogs::Icon::Critical};
    }
    return {};
}
