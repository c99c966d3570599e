#pragma once

#include "Dialogs.h"

#include <QString>

class vqUserColl;

// What the user window's "Add/Update" refuses before anything is stored. The window never
// shows a stored password, so for an account that already exists empty password boxes mean
// "keep the password"; a new account must get one.
class UserFormCheck
{
public:
    struct Refusal
    {
        QString text; // empty when the entry may be stored
        Dialogs::Icon icon = Dialogs::Icon::Information;
    };

    struct Form
    {
        QString userName;
        QString password;
        QString confirmation;
        QString levelName; // "Reader" … "Super Administrator"
        QString securityKey;
        QString keyConfirmation;
    };

    static Refusal check(const vqUserColl &users, const Form &form);
};
