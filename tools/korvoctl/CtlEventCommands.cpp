/*
 * Runs the event commands on a connected unit; download and upload also serve the events-only
 * forms of export and import. Every path drives an EventTransfer through runTransfer, which starts
 * it and waits for its finished signal. Download writes the events-only export text once every
 * item has arrived. Upload reads a file's events into the site's images, then writes either the
 * whole grid or, after a fresh download, only the changes. Show downloads the schedule and prints
 * one line per event, numbered from 1.
 */
#include "CtlEventCommands.h"

#include "EventRecords.h"
#include "KorvoCtl.h"
#include "Program.h"
#include "Site.h"
#include "SiteExport.h"
#include "modWait.h"

CtlEventCommands::CtlEventCommands(const CtlArguments &arguments, Program &program, Site &site, KorvoCtl &line,
                                   QTextStream &out)
    : m_args(arguments), m_program(program), m_site(site), m_line(line), m_out(out)
{
}

bool CtlEventCommands::handles(const QString &command)
{
    return command == QLatin1String("events");
}

int CtlEventCommands::run()
{
    static const QString form = QStringLiteral("events download FILE | events upload FILE [--changes] | events show");
    const QStringList &a = m_args.args;
    const QString verb = a.value(0);
    // Show takes no FILE, so it is matched before the rule that every other verb needs one.
    if (verb == QLatin1String("show") && a.size() == 1)
        return show();
    if (a.size() < 2 || a[1].startsWith(QLatin1String("--")))
        return m_line.badArguments(form);
    if (verb == QLatin1String("download") && a.size() == 2)
        return download(a[1]);
    if (verb == QLatin1String("upload") && a.size() == 2)
        return upload(a[1], false);
    if (verb == QLatin1String("upload") && a.size() == 3 && a[2] == QLatin1String("--changes"))
        return upload(a[1], true);
    return m_line.badArguments(form);
}

bool CtlEventCommands::runTransfer(EventTransfer &transfer, const std::function<bool()> &start, const char *countKey)
{
    bool ended = false;
    // The outcome starts as ConnectionLost, so any end without a Completed report counts as a
    // failure.
    EventTransfer::Outcome outcome = EventTransfer::Outcome::ConnectionLost;
    const QMetaObject::Connection done
        = QObject::connect(&transfer, &EventTransfer::finished, [&](EventTransfer::Outcome o) {
              outcome = o;
              ended = true;
          });
    // The connection is made before start, so a finished signal sent during start is still caught.
    // When start returns false, the wait loop is skipped.
    const bool started = start();
    // The loop polls in steps of 10 until the finished handler sets ended.
    while (started && !ended)
        modWait::Wait(10);
    // Disconnecting before return keeps the handler, which holds references to these locals, from
    // running after they are gone.
    QObject::disconnect(done);
    if (started && outcome == EventTransfer::Outcome::Completed)
        return true;
    // Items still remaining count as failed together with the missed ones. " items" is added only
    // for the written count. For example, 5 done, 1 missed and 2 remaining prints "written=5 items
    // failed=3".
    m_out << countKey << transfer.doneItems() << (qstrcmp(countKey, "written=") == 0 ? " items" : "")
          << " failed=" << transfer.missedItems() + transfer.remaining() << "\n";
    return false;
}

int CtlEventCommands::download(const QString &path)
{
    EventTransfer transfer(m_program, m_site);
    // A text holding empty events where the unit did not answer would clear them at the next
    // upload: an incomplete download writes no file.
    if (!runTransfer(transfer, [&] { return transfer.download(); }, "items="))
        return KorvoCtl::ExitRefused;
    SiteExport exporter(m_program);
    if (!exporter.ExportSite(false, path, m_site.SiteIndex(), true))
        return KorvoCtl::ExitRefused;
    m_out << "items=" << transfer.doneItems() << "\n";
    return KorvoCtl::ExitOk;
}

int CtlEventCommands::upload(const QString &path, bool changesOnly)
{
    EventTransfer transfer(m_program, m_site);
    // "Changes" compares with what the unit holds now.
    if (changesOnly && !runTransfer(transfer, [&] { return transfer.download(); }, "items=")) {
        m_out << "written=0 items\n";
        return KorvoCtl::ExitRefused;
    }
    SiteExport importer(m_program);
    // On a failed import nothing has been written to the unit, which is why this reports
    // written=0.
    if (!importer.ImportSite(false, path, m_site.SiteIndex(), true)) {
        m_out << "written=0 items\n";
        return KorvoCtl::ExitRefused;
    }
    const auto kind = changesOnly ? EventTransfer::Upload::ChangesOnly : EventTransfer::Upload::EntireGrid;
    if (!runTransfer(transfer, [&] { return transfer.UploadEvents(kind); }, "written="))
        return KorvoCtl::ExitRefused;
    m_out << "written=" << transfer.doneItems() << " items\n";
    return KorvoCtl::ExitOk;
}

int CtlEventCommands::show()
{
    EventTransfer transfer(m_program, m_site);
    if (!runTransfer(transfer, [&] { return transfer.download(); }, "items="))
        return KorvoCtl::ExitRefused;
    // This copy is taken from the images that the download just filled.
    const EventList events = m_site.seeprom().Events;
    for (int e = 0; e < EventRecords::Count; ++e)
        m_out << EventRecords::showLine(e + 1, events[size_t(e)]) << "\n";
    return KorvoCtl::ExitOk;
}
