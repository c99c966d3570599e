#pragma once

#include "vbs/HostObject.h"

class Program;

// The functions every script reaches without a site's name: Pause waits while the program goes
// on, PrintMessage writes to the message log. Registered under the name "Other".
class GlobalScriptFunctions : public korvo::vbs::HostObject
{
public:
    static inline const QString ObjectName = QStringLiteral("Other");

    // readOnly: for formulas evaluated every half second, which must not wait or write.
    GlobalScriptFunctions(Program &program, bool readOnly) : m_program(program), m_readOnly(readOnly) {}

    QString typeName() const override { return QStringLiteral("Other"); }
    QStringList memberNames() const override { return {QStringLiteral("Pause"), QStringLiteral("PrintMessage")}; }
    korvo::vbs::Value call(const QString &member, const QList<korvo::vbs::Value> &args) override;
    void assign(const QString &member, const QList<korvo::vbs::Value> &args, const korvo::vbs::Value &value) override;

private:
    Program &m_program;
    bool m_readOnly;
};
