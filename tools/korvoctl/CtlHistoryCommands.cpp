/*
 * Answers the history command from the program's readings history store, opened read-only in its
 * data directory. With --sites alone it lists the store's site labels. Otherwise it takes a label
 * and a 0-based channel, reads --from, --to, --bucket and --csv, and prints either raw readings or
 * per-bucket minimum, maximum and mean, as key=value lines or CSV. After each store read,
 * readProblem is checked before anything is printed.
 */
#include "CtlHistoryCommands.h"

#include "Clock.h"
#include "HistoryCsv.h"
#include "HistoryStore.h"
#include "KorvoCtl.h"
#include "Program.h"
#include "SitePoller.h"

#include <QFileInfo>

using HistoryCsv::number;

CtlHistoryCommands::CtlHistoryCommands(const CtlArguments &arguments, Program &program, QTextStream &out,
                                       QTextStream &err)
    : m_args(arguments), m_program(program), m_out(out), m_err(err)
{
}

int CtlHistoryCommands::badArguments(const QString &why)
{
    return KorvoCtl::badArguments(m_err, why);
}

int CtlHistoryCommands::run()
{
    const QString path = HistoryStore::pathIn(m_program.dataDirectory());
    // A missing store is refused before any open is attempted, rather than being opened empty.
    if (!QFileInfo::exists(path)) {
        m_err << "korvoctl: there is no readings history in " << m_program.dataDirectory() << "\n";
        return KorvoCtl::ExitRefused;
    }
    // The store's callback stores its last message here, and that message is printed when the open
    // fails.
    QString problem;
    // Read-only: the program may be writing it, and its files stay as they are.
    const HistoryStore store(
        path, [&problem](const QString &message) { problem = message; }, SqliteConnection::Access::ReadOnly);
    if (!store.isOpen()) {
        m_err << "korvoctl: " << problem << "\n";
        return KorvoCtl::ExitRefused;
    }
    // Nothing is printed of a read that failed half way.
    const auto unreadable = [&] {
        // Any read that leaves readProblem non-empty ends here with refused and no partial output.
        m_err << "korvoctl: the readings history " << path << " cannot be read (" << store.readProblem() << ")\n";
        return KorvoCtl::ExitRefused;
    };

    const QStringList &a = m_args.args;
    // --sites works only as the sole word, so "--sites X" falls to the label and channel path.
    if (a.size() == 1 && a[0] == QLatin1String("--sites")) {
        const QStringList labels = store.sites();
        if (!store.readProblem().isEmpty())
            return unreadable();
        for (const QString &label : labels)
            m_out << label << "\n";
        return KorvoCtl::ExitOk;
    }
    if (a.size() < 2)
        return badArguments(QStringLiteral("history needs a site label and a channel"));
    const auto channel = CtlArguments::number(a[1]);
    // Channels count from 0 up to SitePoller::ChannelCount minus one, unlike the 1-based channels
    // of the unit commands.
    if (!channel || *channel < 0 || *channel >= SitePoller::ChannelCount)
        return badArguments(QStringLiteral("the channel is a number from 0 to 31"));

    // Without --from and --to, everything from the UTC epoch to one millisecond past the program
    // clock's present moment is read.
    QDateTime from = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    QDateTime to = m_program.clock().now().addMSecs(1);
    long bucketSeconds = 0;
    bool csv = false;
    // A later --from or --to overrides an earlier one. An option with no value after it falls to
    // the last branch, so a trailing "--to" yields "unknown argument --to".
    for (int i = 2; i < a.size(); ++i) {
        if ((a[i] == QLatin1String("--from") || a[i] == QLatin1String("--to")) && i + 1 < a.size()) {
            const QDateTime time = QDateTime::fromString(a[i + 1], Qt::ISODateWithMs);
            if (!time.isValid())
                return badArguments(a[i + 1] + QStringLiteral(" is not an ISO 8601 time"));
            (a[i] == QLatin1String("--from") ? from : to) = time;
            ++i;
        } else if (a[i] == QLatin1String("--bucket") && i + 1 < a.size()) {
            const auto seconds = CtlArguments::number(a[++i]);
            if (!seconds || *seconds < 1)
                return badArguments(QStringLiteral("--bucket needs a number of seconds"));
            bucketSeconds = *seconds;
        } else if (a[i] == QLatin1String("--csv")) {
            csv = true;
        } else {
            return badArguments(QStringLiteral("unknown argument ") + a[i]);
        }
    }

    const QString &label = a[0];
    // The bucket width is passed in milliseconds, so "--bucket 60" asks the store for 60000 ms
    // buckets.
    if (bucketSeconds > 0) {
        const std::vector<HistoryStore::Bucket> buckets = store.buckets(label, int(*channel), from, to,
                                                                        bucketSeconds * 1000);
        if (!store.readProblem().isEmpty())
            return unreadable();
        if (csv)
            m_out << "time,min,max,mean\r\n";
        for (const HistoryStore::Bucket &b : buckets) {
            // The same formatted fields feed both the CSV line and the key=value line.
            const QStringList fields{HistoryCsv::time(b.start), number(b.minimum), number(b.maximum), number(b.mean)};
            m_out << (csv ? HistoryCsv::line(fields)
                          : QStringLiteral("time=%1 min=%2 max=%3 mean=%4\n").arg(fields[0], fields[1], fields[2], fields[3]));
        }
        return KorvoCtl::ExitOk;
    }
    const std::vector<HistoryStore::Row> rows = store.readings(label, int(*channel), from, to);
    if (!store.readProblem().isEmpty())
        return unreadable();
    if (csv)
        m_out << "time,unit_time,value,status,raise,lower,alarm\r\n";
    for (const HistoryStore::Row &row : rows) {
        const HistoryStore::Reading &r = row.reading;
        // No alarm is an empty CSV field, and in the key=value form it prints as "-".
        const QString alarm = r.alarm == SitePoller::NoAlarm ? QString() : QString::number(r.alarm);
        if (csv) {
            m_out << HistoryCsv::line({HistoryCsv::time(row.time), row.unitTime, number(r.value),
                                       QString::number(int(r.status)), QString::number(int(r.raise)),
                                       QString::number(int(r.lower)), alarm});
        } else {
            m_out << QStringLiteral("time=%1 unit_time=%2 value=%3 status=%4 raise=%5 lower=%6 alarm=%7\n")
                         .arg(HistoryCsv::time(row.time), row.unitTime, number(r.value))
                         .arg(int(r.status))
                         .arg(int(r.raise))
                         .arg(int(r.lower))
                         .arg(alarm.isEmpty() ? QStringLiteral("-") : alarm);
        }
    }
    return KorvoCtl::ExitOk;
}
