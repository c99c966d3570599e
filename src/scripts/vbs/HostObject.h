#pragma once

#include "Value.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace korvo::vbs {

// An object the program hands to scripts (a site, the global functions, WScript). Member names
// are matched without regard to case; the engine passes them as the script spelled them.
// A member that does not exist raises 438 ("Object doesn't support this property or method");
// a member that fails raises its own ScriptException.
class HostObject
{
public:
    virtual ~HostObject() = default;

    // What TypeName() answers for the object.
    virtual QString typeName() const = 0;
    // The members, as the host spells them; used to make them reachable without the object's
    // name and to answer "does this name belong to the object".
    virtual QStringList memberNames() const = 0;
    // obj.Member(args): reads a property (parameterised or not) or calls a method. A method
    // without a result returns an Empty value.
    virtual Value call(const QString &member, const QList<Value> &args) = 0;
    // obj.Member(args) = value.
    virtual void assign(const QString &member, const QList<Value> &args, const Value &value) = 0;
};

} // namespace korvo::vbs
