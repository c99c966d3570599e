#pragma once

// Asks for a login when a site must connect while nobody is logged in. The window side shows
// its login window; the answer is the access level of whoever logged in (or still nobody).
class LoginPrompt
{
public:
    virtual ~LoginPrompt() = default;
    virtual int logIn() = 0;
};
