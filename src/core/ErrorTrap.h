#pragma once

#include <QString>
#include "SourceLocation.h"

class Program;

// The one place where a trapped error becomes its error-log line. Handlers catch at their
// boundary (a timer tick, a click, a queue step), call this, and go on with the next step.
namespace ErrorTrap {

struct Origin
{
    QString procedure;
    QString containerKind; // "Form", "Module", "User Control" or "Class Module"
    QString containerName;
};

Origin originOf(const korvo::source_location &where);

QString errorLine(long number, const QString &description, const korvo::source_location &where);

void report(Program &program, long number, const QString &description,
            const korvo::source_location &where = korvo::source_location::current());

// Runs fn; an exception that escapes it is written to the error log instead of crossing the
// event loop. Returns false when fn threw.
template<typename Fn>
bool guard(Program &program, Fn &&fn, const korvo::source_location &where = korvo::source_location::current());

} // namespace ErrorTrap

#include "ErrorTrap.inl"
