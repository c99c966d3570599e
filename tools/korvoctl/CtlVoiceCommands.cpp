/*
 * Parses the voice subcommand's word number and files, then drives a VoiceTransfer to record files
 * into a word or to play a word, waiting on the event loop until the transfer reports finished. An
 * upload prints one line per word report and turns a skipped word, an unconfirmed page, a transfer
 * that did not start or a lost line into ExitRefused.
 */
#include "CtlVoiceCommands.h"

#include "KorvoCtl.h"
#include "Site.h"
#include "VoiceTransfer.h"
#include "VoiceWords.h"
#include "modWait.h"

#include <QFileInfo>

namespace {

const QString Form = QStringLiteral("voice upload WORD FILE... [--factor F] | voice record WORD FILE | voice play WORD");

// Runs a transfer to its end; its outcome.
template <class Start>
std::optional<VoiceTransfer::Outcome> runToEnd(VoiceTransfer &transfer, Start start)
{
    // The handler is connected before start() so a finished signal sent while starting is not
    // missed. When start() returns false there is no waiting, and the result stays empty unless
    // finished already came. The wait has no deadline: it ends only when finished arrives.
    std::optional<VoiceTransfer::Outcome> outcome;
    const auto done = QObject::connect(&transfer, &VoiceTransfer::finished,
                                       [&](VoiceTransfer::Outcome o) { outcome = o; });
    if (start()) {
        while (!outcome)
            modWait::Wait(10);
    }
    // The lambda holds `outcome` by reference, so it must not outlive this call.
    QObject::disconnect(done);
    return outcome;
}

} // namespace

CtlVoiceCommands::CtlVoiceCommands(const CtlArguments &arguments, Program &program, Site &site, KorvoCtl &line,
                                   QTextStream &out)
    : m_args(arguments), m_program(program), m_site(site), m_line(line), m_out(out)
{
}

int CtlVoiceCommands::run()
{
    QStringList a = m_args.args;
    const QString verb = a.value(0);
    bool ok = false;
    const int word = a.value(1).toInt(&ok);
    if (!ok || word < 0 || word >= VoiceWords::Count)
        return m_line.badArguments(Form + QStringLiteral("  (WORD is 0 to 162)"));
    std::optional<double> factor;
    // --factor is looked for only in an upload, and only from index 2 on. Example: "upload 5 a.wav
    // --factor 1.5 b.wav" gives at=3 and factor 1.5, and leaves "upload 5 a.wav b.wav".
    if (const qsizetype at = a.indexOf(QStringLiteral("--factor")); verb == QLatin1String("upload") && at >= 2) {
        factor = a.value(at + 1).toDouble(&ok);
        if (!ok || !(*factor > 0) || *factor > 1000)
            return m_line.badArguments(QStringLiteral("--factor takes a positive number"));
        // Both the flag and its value are dropped so that mid(2) below sees only files.
        a.remove(at, 2);
    }
    const QStringList files = a.mid(2);
    // play takes no files, record exactly one and upload one or more; every other shape is bad
    // arguments.
    if (verb == QLatin1String("play") && files.isEmpty())
        return play(word);
    if ((verb == QLatin1String("upload") && !files.isEmpty()) || (verb == QLatin1String("record") && files.size() == 1))
        return upload(word, files, factor);
    return m_line.badArguments(Form);
}

int CtlVoiceCommands::upload(int word, const QStringList &files, std::optional<double> factor)
{
    QTextStream err(stderr);
    QStringList paths;
    // Relative paths are resolved against the current directory before the transfer runs.
    for (const QString &f : files)
        paths << QFileInfo(f).absoluteFilePath();
    VoiceTransfer transfer(m_program, m_site);
    transfer.setFixedFactor(factor);
    const QString label = VoiceWords::defaultLabels().value(word);
    const auto outcome = runToEnd(transfer, [&] { return transfer.record({{word, label, paths}}); });
    // An empty outcome compares unequal to Completed, so a transfer that never started is
    // ExitRefused.
    int status = outcome == VoiceTransfer::Outcome::Completed ? KorvoCtl::ExitOk : KorvoCtl::ExitRefused;
    for (const VoiceTransfer::WordReport &r : transfer.reports()) {
        if (!r.skipped.isEmpty()) {
            err << "korvoctl: word " << r.word << " not uploaded: " << r.skipped << "\n";
            status = KorvoCtl::ExitRefused;
            continue;
        }
        m_out << "word=" << r.word << " pages=" << r.pages << " bytes=" << r.bytes << " confirmed=" << r.confirmed << "\n";
        // A page count above the confirmed count is a partial upload, reported with the number of
        // unconfirmed pages.
        if (r.confirmed < r.pages) {
            err << "korvoctl: word " << r.word << ": the unit did not confirm " << r.pages - r.confirmed << " of "
                << r.pages << " pages\n";
            status = KorvoCtl::ExitRefused;
        }
    }
    if (!outcome)
        err << "korvoctl: the upload did not start\n";
    else if (*outcome == VoiceTransfer::Outcome::Lost)
        err << "korvoctl: the line was lost during the upload\n";
    return status;
}

int CtlVoiceCommands::play(int word)
{
    VoiceTransfer transfer(m_program, m_site);
    const auto outcome = runToEnd(transfer, [&] { return transfer.play({word}); });
    if (outcome != VoiceTransfer::Outcome::Completed) {
        QTextStream(stderr) << "korvoctl: word " << word << " was not played\n";
        return KorvoCtl::ExitRefused;
    }
    // Reports the word's starting page from its placement.
    m_out << "word=" << word << " played page=" << VoiceWords::placement(word).startPage << "\n";
    return KorvoCtl::ExitOk;
}
