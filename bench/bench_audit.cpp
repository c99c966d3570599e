// What the audit trail costs: the time of one append (its own transaction, written through to
// the disk), and, on a trail of N records, the newest 5000 as the window reads them and a whole
// verify as `korvoctl audit verify` and the window's "Verify" run it.
//
// usage: bench_audit [--records N (default 100000)]

#include "AuditStore.h"
#include "Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int records = 100000;
    const QStringList args = app.arguments();
    const int at = int(args.indexOf(QStringLiteral("--records")));
    if (at > 0 && at + 1 < args.size())
        records = std::max(1, args.at(at + 1).toInt());

    QTemporaryDir dir;
    ManualClock clock(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    AuditStore store(dir.filePath(QStringLiteral("history.sqlite")), clock,
                     [](const QString &p) { std::fprintf(stderr, "%s\n", qPrintable(p)); });
    AuditEntry e;
    e.user = QStringLiteral("operator");
    e.level = 1;
    e.site = QStringLiteral("North Pump Station");
    e.link = QStringLiteral("serial COM1");
    e.action = QStringLiteral("Relay pulse");
    e.parameters = QStringLiteral("channel 3 raise, held 1.0 s");
    e.result = QStringLiteral("1 OK");

    QElapsedTimer t;
    t.start();
    for (int i = 0; i < records; ++i) {
        clock.advanceSeconds(60);
        store.append(e);
    }
    const double appendMs = double(t.nsecsElapsed()) / 1e6 / records;
    std::printf("append: %.3f ms each over %d records\n", appendMs, records);

    AuditStore::Filter newest;
    newest.newest = 5000;
    t.restart();
    const size_t shown = store.records(newest).size();
    std::printf("newest %zu records: %.1f ms\n", shown, double(t.nsecsElapsed()) / 1e6);

    t.restart();
    const AuditStore::Verification v = store.verify();
    std::printf("verify: %s, %d records, %.1f ms\n", v.intact ? "intact" : "broken", v.records,
                double(t.nsecsElapsed()) / 1e6);
    return v.intact ? 0 : 1;
}
