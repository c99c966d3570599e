#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// One operator action that changed a unit or the program's trust, as the audit trail keeps it.
// The trail adds the time unless the action began earlier; the program adds the user when none
// is given.
struct AuditEntry
{
    QDateTime at; // when the action was made (a relay pressed); invalid: when it is kept
    QString user;
    int level = 255; // AccessLevels::NotLoggedIn
    QString site;    // the site's label; empty for an action of the program itself
    QString link;    // how the site is reached ("serial COM1", "TCP 10.0.0.5:10001", ...)
    QString action;  // "Relay pulse", "Configuration upload", "Login failed", ...
    QString parameters;
    QString result; // what the unit (or the program) answered

    // The unit's answer to a command as the trail shows it: "1 OK", "253 access level", ...
    static QString unitAnswer(quint8 code);
};

// Where the program's audit records go. Appending never fails the action it records: a trail
// that cannot write says so itself.
class AuditTrail
{
public:
    virtual ~AuditTrail() = default;
    virtual void append(const AuditEntry &entry) = 0;
};
