#pragma once

#include "HostObject.h"

namespace korvo::vbs {

// The Err object: the last run-time error a script caught with On Error Resume Next.
class ErrObject : public HostObject
{
public:
    int number = 0;
    QString description;
    QString source;
    // Err.Raise's source, for the error it raises when a handler catches it.
    QString pendingSource;

    void clear();
    void set(int number, const QString &description);

    QString typeName() const override;
    QStringList memberNames() const override;
    Value call(const QString &member, const QList<Value> &args) override;
    void assign(const QString &member, const QList<Value> &args, const Value &value) override;
};

// The language's text for a run-time error number; empty for a number it has none for.
QString errorText(int number);

} // namespace korvo::vbs
