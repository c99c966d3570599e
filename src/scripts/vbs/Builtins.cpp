/*
 * Finds a built-in function by name. makeIndex gathers the seven families' tables into one hash
 * keyed by lower-case name, and builds it only once, on the first findBuiltin call, which lowers
 * the asked name the same way.
 */
#include "Builtins.h"

#include "BuiltinsSupport.h"

#include <QHash>

namespace korvo::vbs {

namespace {

QHash<QString, const Builtin *> makeIndex()
{
    QHash<QString, const Builtin *> index;
    for (const auto family : {builtins::mathBuiltins, builtins::stringBuiltins, builtins::formatBuiltins,
                              builtins::dateBuiltins, builtins::conversionBuiltins, builtins::inspectionBuiltins,
                              builtins::promptBuiltins}) {
        // The stored pointers point into each family's static table; a name found in two families
        // keeps the later family's entry, because insert replaces.
        for (const Builtin &builtin : family())
            index.insert(QString::fromLatin1(builtin.name).toLower(), &builtin);
    }
    return index;
}

} // namespace

const Builtin *findBuiltin(const QString &name)
{
    static const QHash<QString, const Builtin *> index = makeIndex();
    return index.value(name.toLower(), nullptr);
}

} // namespace korvo::vbs
