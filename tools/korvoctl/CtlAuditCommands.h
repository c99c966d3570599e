#pragma once

#include "AuditStore.h"
#include "AuditTrail.h"
#include "CtlArguments.h"

#include <QTextStream>
#include <memory>

class Program;

// korvoctl's reading of the home's audit trail, without a unit:
//   `audit [--site L] [--user U] [--action A] [--from T] [--to T] [--csv]` prints the records,
//   oldest first, one a line with tab-separated fields (id, UTC time, local time, user, level,
//   site, link, action, parameters, result), or as CSV with a header line;
//   `audit verify` follows the chain of digests: "intact records=N" and exit 0, or
//   "broken=ID reason=WHY" and exit 1 at the first record that does not hold, followed by that
//   record's line as it stands now when it is still there.
class CtlAuditCommands
{
public:
    CtlAuditCommands(const CtlArguments &arguments, Program &program, QTextStream &out, QTextStream &err);

    static bool handles(const QString &command) { return command == QLatin1String("audit"); }
    int run();

private:
    int badArguments(const QString &why);
    int verify(const AuditStore &store);
    // A read that failed, in words; nothing of it is printed.
    int unreadable(const AuditStore &store);
    void printLine(const AuditStore::Record &record);

    const CtlArguments &m_args;
    Program &m_program;
    QTextStream &m_out;
    QTextStream &m_err;
};

// The audit trail of korvoctl's own actions: the home's database is opened with the first
// record, so that a command that changes nothing leaves the home as it was.
class CtlAuditTrail : public AuditTrail
{
public:
    explicit CtlAuditTrail(Program &program);
    ~CtlAuditTrail() override;
    void append(const AuditEntry &entry) override;

private:
    Program &m_program;
    std::unique_ptr<AuditStore> m_store;
};
