/*
 * Serves korvoctl's `audit` command from the program's audit trail, and through CtlAuditTrail
 * appends entries to it. run opens the store read-only, then either verifies it or lists the
 * records that match the given filters, as tab-separated lines or as CSV. Read and open failures
 * go to the error stream with ExitRefused, and wrong arguments go through badArguments.
 * CtlAuditTrail opens a writable store only on its first append and keeps it for later entries.
 */
#include "CtlAuditCommands.h"

#include "AuditStore.h"
#include "HistoryStore.h"
#include "KorvoCtl.h"
#include "Program.h"

#include <QFileInfo>

namespace {

// One field of a tab-separated line: tabs and line breaks of a unit's or user's text become spaces.
QString plain(QString text)
{
    // Only Other_Control characters are replaced, one space for each, so the field keeps its
    // length and every other character.
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text;
}

} // namespace

CtlAuditCommands::CtlAuditCommands(const CtlArguments &arguments, Program &program, QTextStream &out, QTextStream &err)
    : m_args(arguments), m_program(program), m_out(out), m_err(err)
{}

int CtlAuditCommands::badArguments(const QString &why)
{
    return KorvoCtl::badArguments(m_err, why);
}

int CtlAuditCommands::run()
{
    const QString path = HistoryStore::pathIn(m_program.dataDirectory());
    // Checked first, so a missing trail gets its own message rather than an open error.
    if (!QFileInfo::exists(path)) {
        m_err << "korvoctl: there is no audit trail in " << m_program.dataDirectory() << "\n";
        return KorvoCtl::ExitRefused;
    }
    QString problem;
    // Read-only: the program may be writing it, and its files stay as they are.
    const AuditStore store(
        path, m_program.clock(), [&problem](const QString &message) { problem = message; },
        SqliteConnection::Access::ReadOnly);
    if (!store.isOpen()) {
        m_err << "korvoctl: " << problem << "\n";
        return KorvoCtl::ExitRefused;
    }

    const QStringList &a = m_args.args;
    // `verify` must stand alone; with other arguments it falls into the filter loop and is refused
    // as an unknown argument.
    if (a.size() == 1 && a[0] == QLatin1String("verify"))
        return verify(store);

    AuditStore::Filter filter;
    bool csv = false;
    for (int i = 0; i < a.size(); ++i) {
        // An option that ends the line without its value falls through to the unknown-argument
        // error.
        const bool hasValue = i + 1 < a.size();
        if ((a[i] == QLatin1String("--from") || a[i] == QLatin1String("--to")) && hasValue) {
            // The time must parse as ISO 8601, with milliseconds allowed; a repeated --from or
            // --to keeps the last one.
            const QDateTime time = QDateTime::fromString(a[i + 1], Qt::ISODateWithMs);
            if (!time.isValid())
                return badArguments(a[i + 1] + QStringLiteral(" is not an ISO 8601 time"));
            (a[i] == QLatin1String("--from") ? filter.from : filter.to) = time;
            ++i;
        } else if (a[i] == QLatin1String("--site") && hasValue) {
            filter.site = a[++i];
        } else if (a[i] == QLatin1String("--user") && hasValue) {
            filter.user = a[++i];
        } else if (a[i] == QLatin1String("--action") && hasValue) {
            filter.action = a[++i];
        } else if (a[i] == QLatin1String("--csv")) {
            csv = true;
        } else {
            return badArguments(QStringLiteral("unknown argument ") + a[i]);
        }
    }
    const std::vector<AuditStore::Record> records = store.records(filter);
    // The read problem is checked after reading, since an empty result alone cannot tell a failure
    // from no matches.
    if (!store.readProblem().isEmpty())
        return unreadable(store);
    if (csv) {
        m_out << AuditStore::csv(records);
        return KorvoCtl::ExitOk;
    }
    for (const AuditStore::Record &r : records)
        printLine(r);
    return KorvoCtl::ExitOk;
}

int CtlAuditCommands::unreadable(const AuditStore &store)
{
    m_err << "korvoctl: the audit trail in " << m_program.dataDirectory() << " cannot be read (" << store.readProblem()
          << ")\n";
    return KorvoCtl::ExitRefused;
}

void CtlAuditCommands::printLine(const AuditStore::Record &record)
{
    QStringList fields = AuditStore::csvFields(record);
    // Each field is cleaned so that a tab or line break inside it cannot split the output line.
    for (QString &f : fields)
        f = plain(f);
    m_out << fields.join(QLatin1Char('\t')) << "\n";
}

int CtlAuditCommands::verify(const AuditStore &store)
{
    const AuditStore::Verification v = store.verify();
    if (!store.readProblem().isEmpty())
        return unreadable(store);
    if (v.intact) {
        m_out << "intact records=" << v.records << "\n";
        return KorvoCtl::ExitOk;
    }
    m_out << "broken=" << v.brokenId << " reason=" << v.reason << "\n";
    // The record as it stands now, when it is still there.
    AuditStore::Filter broken;
    broken.id = v.brokenId;
    // A brokenId of 0 or less names no record, so nothing is looked up.
    for (const AuditStore::Record &r : v.brokenId > 0 ? store.records(broken) : std::vector<AuditStore::Record>{})
        printLine(r);
    return KorvoCtl::ExitRefused;
}

CtlAuditTrail::CtlAuditTrail(Program &program) : m_program(program) {}

CtlAuditTrail::~CtlAuditTrail() = default;

void CtlAuditTrail::append(const AuditEntry &entry)
{
    // The store is opened on first use; its problems are printed through PrintMsg and do not stop
    // the run.
    if (!m_store)
        m_store = std::make_unique<AuditStore>(
            HistoryStore::pathIn(m_program.dataDirectory()), m_program.clock(),
            [this](const QString &problem) { m_program.PrintMsg(QStringLiteral("korvoctl"), problem); });
    m_store->append(entry);
}
