/*
 * Runs an upload or a play on one site, driven by three timers that tick every TickMs. In an
 * upload, prepareTick converts one word at a time and queues its pages, and sendTick sends one
 * queued packet per tick while the site is connected and not busy. In a play, playTick queues one
 * play record per word, and sendTick sends it and waits out its playing time. m_runId changes at
 * every start and finish. Steps that can wait keep a QPointer and the run id, so they return early
 * when the object is gone or the run has ended.
 */
#include "VoiceTransfer.h"

#include "Dialogs.h"
#include "ErrorTrap.h"
#include "Program.h"
#include "Site.h"
#include "VoicePackets.h"
#include "modWait.h"

#include <QFileInfo>

namespace {

// Before the first word, the site is polled for being busy at most 10 times, 25 ms apart.
constexpr int BusyChecks = 10;
constexpr int BusyCheckMs = 25;
// Word numbers end at 162; a run never goes past them.
constexpr size_t WordLimit = 164;

QString logSource()
{
    return QStringLiteral("Voice Control");
}

} // namespace

VoiceTransfer::VoiceTransfer(Program &program, Site &site, VoiceTransferHost *host, QObject *parent)
    : QObject(parent),
      m_program(program),
      m_site(&site),
      m_host(host ? *host : m_noHost),
      m_converter([&program](const QString &text) { program.PrintMsg(logSource(), text); })
{
    for (QTimer *t : {&m_prepareTimer, &m_sendTimer, &m_playTimer})
        t->setInterval(TickMs);
    // A step that throws is logged and the next tick goes on.
    connect(&m_prepareTimer, &QTimer::timeout, this, [this] { ErrorTrap::guard(m_program, [this] { prepareTick(); }); });
    connect(&m_sendTimer, &QTimer::timeout, this, [this] { ErrorTrap::guard(m_program, [this] { sendTick(); }); });
    connect(&m_playTimer, &QTimer::timeout, this, [this] { ErrorTrap::guard(m_program, [this] { playTick(); }); });
}

VoiceTransfer::~VoiceTransfer() = default;

void VoiceTransfer::message(const QString &text, const QString &title)
{
    m_program.dialogs().message(text, title.isEmpty() ? (m_site ? m_site->siteLabel() : QString()) : title,
                                Dialogs::Icon::Exclamation);
}

bool VoiceTransfer::unitVersionKnown()
{
    if (m_site && m_site->IsFWVerValid())
        return true;
    message(QStringLiteral("Undetermined unit hardware/firmware version.  Please connect first."));
    return false;
}

bool VoiceTransfer::record(const std::vector<Word> &words)
{
    if (running() || !unitVersionKnown())
        return false;
    if (words.empty()) {
        message(QStringLiteral("Nothing selected to upload."));
        return false;
    }
    m_host.setActionsEnabled(false);
    // On failure the mode is left as it was and the actions are enabled again, so no run starts.
    if (!m_site->ConnectAndPrepareKorvo(false)) {
        message(QStringLiteral("Record cancelled."));
        m_host.setActionsEnabled(true);
        m_queue.clear();
        return false;
    }
    m_mode = Mode::Upload;
    ++m_runId;
    m_words = words;
    m_position = 0;
    // m_ready lets the first prepareTick go ahead, since nothing has been sent yet.
    m_ready = true;
    m_reports.clear();
    m_current.reset();
    m_unconfirmed = 0;
    m_host.showProgress(true);
    QPointer<VoiceTransfer> self(this);
    const int run = m_runId;
    for (int i = 0; i < BusyChecks && m_site && m_site->IsBusy(); ++i)
        modWait::Wait(BusyCheckMs);
    // If the object is gone this returns false. If the run changed during the wait, it returns
    // true without starting the timer.
    if (!self || run != m_runId)
        return self != nullptr;
    m_prepareTimer.start();
    return true;
}

void VoiceTransfer::prepareTick()
{
    // A new word is prepared only once the previous word's packets have all gone and the last send
    // has returned.
    if (m_preparing || !m_queue.isEmpty() || !m_ready || m_mode != Mode::Upload)
        return;
    // The previous word's report is written before the next word begins.
    finishWord();
    if (m_position >= m_words.size() || m_position >= WordLimit) {
        finish(Outcome::Completed);
        return;
    }
    const Word word = m_words[m_position];
    m_host.wordStarted(word.number, int(word.files.size()), word.label);
    m_host.setProgress(0);
    m_preparing = true;
    QPointer<VoiceTransfer> self(this);
    const int run = m_runId;
    // Preparing can run sox and ask the user, so the object or the run may have ended by the time
    // it returns.
    const bool goOn = prepareWord(word);
    if (!self || run != m_runId)
        return;
    m_preparing = false;
    if (!goOn) {
        finish(Outcome::Cancelled);
        return;
    }
    // The position also moves on past a skipped word.
    ++m_position;
}

bool VoiceTransfer::prepareWord(const Word &word)
{
    QStringList existing;
    for (const QString &f : word.files) {
        if (QFileInfo::exists(f))
            existing << f;
    }
    if (existing.isEmpty()) {
        skip(word, QStringLiteral("none of its sound files exists"));
        return true;
    }
    QPointer<VoiceTransfer> self(this);
    const int run = m_runId;
    const SoundConverter::Result converted = m_converter.convert(existing, m_fixedFactor);
    // A cancel or a lost line while sox ran has ended the run already.
    if (!self || run != m_runId)
        return false;
    if (!converted.error.isEmpty()) {
        message(converted.error, word.label);
        skip(word, converted.error);
        return true;
    }
    if (converted.raw.isEmpty()) {
        skip(word, QStringLiteral("its sounds hold no samples"));
        return true;
    }
    const int budget = VoiceWords::placement(word.number).budget();
    if (budget == 0) {
        skip(word, QStringLiteral("the unit has no room for word %1").arg(word.number));
        return true;
    }
    // At most budget - 1 bytes fit. Answering Yes queues the sound anyway, and pages() clips it.
    if (converted.raw.size() >= budget) {
        const QString title = word.label + QStringLiteral(" is larger than supported");
        const QString text = QStringLiteral("Sound ") + word.label + QStringLiteral(" is larger than supported\r\n\r\n")
                             + QStringLiteral("Press YES to clip and continue.\r\n")
                             + QStringLiteral("Press NO to skip this file and continue\r\n")
                             + QStringLiteral("Press Cancel to stop recording.");
        const Dialogs::Answer answer = m_program.dialogs().askYesNoCancel(text, title);
        if (!self || run != m_runId)
            return false;
        if (answer == Dialogs::Answer::Cancel)
            return false;
        if (answer == Dialogs::Answer::No) {
            skip(word, QStringLiteral("its sound of %1 bytes is larger than the %2 the word holds")
                           .arg(converted.raw.size())
                           .arg(budget - 1));
            return true;
        }
    }
    for (const QueuedCommand &packet : VoicePackets::pages(word.number, converted.raw))
        m_queue.push(packet);
    // The count of pushed packets is the base for this word's progress percentage.
    m_pushedCount = m_queue.count();
    // The report starts with every pushed packet counted as a page and none confirmed.
    m_current = WordReport{word.number, m_pushedCount, VoicePackets::sentLength(word.number, converted.raw.size()), 0, {}};
    m_sendTimer.start();
    return true;
}

void VoiceTransfer::skip(const Word &word, const QString &why)
{
    WordReport report;
    report.word = word.number;
    report.skipped = why;
    m_reports.push_back(report);
    emit wordDone(report);
}

void VoiceTransfer::finishWord()
{
    if (!m_current)
        return;
    const WordReport report = *m_current;
    m_current.reset();
    // Pages the unit did not confirm add up across words for the final message and audit.
    m_unconfirmed += report.pages - report.confirmed;
    m_reports.push_back(report);
    emit wordDone(report);
}

void VoiceTransfer::sendTick()
{
    if (m_sending || m_mode == Mode::Idle)
        return;
    if (!m_site || !m_site->IsConnected()) {
        m_host.siteLost();
        finish(Outcome::Lost);
        return;
    }
    // When the site is busy or there is nothing to send, the next tick tries again.
    if (m_site->IsBusy() || m_queue.isEmpty())
        return;
    // Clearing m_ready holds back prepareTick and playTick until this send returns.
    m_ready = false;
    const QueuedCommand packet = m_queue.pop();
    // With 10 packets pushed and 7 left after this pop, progress shows 30.
    if (m_pushedCount > 0)
        m_host.setProgress((m_pushedCount - m_queue.count()) * 100 / m_pushedCount);
    // m_sending keeps a tick that fires during the send from starting another one.
    m_sending = true;
    QPointer<VoiceTransfer> self(this);
    const int run = m_runId;
    const int level = m_site->accessLevel();
    if (packet.cmdType == VoicePackets::PlayType) {
        // After a play is accepted, the send waits out the word's play time before the next
        // request.
        if (m_site->vChipPlay(level, packet.addressValue()) && self && run == m_runId)
            modWait::Wait(m_playWaitMs);
    } else if (packet.cmdType == VoicePackets::PageType) {
        const bool stored = m_site->vChipRecord(level, packet.lengthValue(), packet.addressValue(), packet.data);
        // A page the unit did not take is counted, never passed over: the run ends with the count.
        if (self && run == m_runId && stored && m_current)
            ++m_current->confirmed;
    }
    if (!self)
        return;
    m_sending = false;
    // If the run ended during the send, finish has already reported and reset everything.
    if (run != m_runId)
        return;
    m_ready = true;
    // Once the word's last page has gone, its report is written without waiting for the next
    // prepare tick.
    if (m_queue.isEmpty() && m_mode == Mode::Upload)
        finishWord();
}

bool VoiceTransfer::play(const std::vector<int> &words)
{
    if (running() || !unitVersionKnown())
        return false;
    if (!m_site->ConnectAndPrepareKorvo(false)) {
        message(QStringLiteral("Unable to communicate with the unit.  Please make sure it's connected and online."));
        return false;
    }
    m_host.setActionsEnabled(false);
    m_mode = Mode::Play;
    ++m_runId;
    m_words.clear();
    for (int w : words)
        m_words.push_back(Word{w, {}, {}});
    m_position = 0;
    // m_playDone marks that every word has been played, so the next step can clear the marks and
    // finish.
    m_playDone = false;
    m_ready = true;
    m_reports.clear();
    m_playTimer.start();
    return true;
}

void VoiceTransfer::playTick()
{
    if (m_mode != Mode::Play)
        return;
    if (m_ready && !m_playDone) {
        // A play run stops one word short of WordLimit.
        if (m_position >= m_words.size() || m_position >= WordLimit - 1) {
            m_playDone = true;
        } else {
            const int word = m_words[m_position].number;
            m_host.markRow(word, VoiceTransferHost::RowMark::Playing);
            // When a word starts playing, the word before it is marked as played.
            if (m_position > 0)
                m_host.markRow(m_words[m_position - 1].number, VoiceTransferHost::RowMark::Played);
            m_ready = false;
            m_playWaitMs = VoicePackets::playMs(word);
            m_queue.push(VoicePackets::play(word));
            m_pushedCount = m_queue.count();
            m_sendTimer.start();
            ++m_position;
        }
    }
    // Finishing waits until m_ready, that is until the last play has been sent and its time waited
    // out, and then every row's mark is cleared.
    if (m_playDone) {
        for (const Word &w : m_words)
            m_host.markRow(w.number, VoiceTransferHost::RowMark::None);
        finish(Outcome::Completed);
    }
}

void VoiceTransfer::cancel()
{
    if (running())
        finish(Outcome::Cancelled);
}

void VoiceTransfer::auditUpload(Outcome outcome)
{
    // A site removed meanwhile has no record to name.
    if (!m_site)
        return;
    QStringList words;
    for (const WordReport &r : m_reports)
        words << (r.skipped.isEmpty()
                      ? QStringLiteral("word %1 (%2 of %3 pages confirmed)").arg(r.word).arg(r.confirmed).arg(r.pages)
                      : QStringLiteral("word %1 skipped: %2").arg(r.word).arg(r.skipped));
    const QString result = outcome == Outcome::Completed
        ? (m_unconfirmed > 0 ? QStringLiteral("completed; %1 pages not confirmed").arg(m_unconfirmed)
                             : QStringLiteral("completed"))
        : outcome == Outcome::Cancelled ? QStringLiteral("cancelled")
                                        : QStringLiteral("connection lost");
    m_site->audit(QStringLiteral("Voice upload"), words.join(QStringLiteral("; ")), result);
}

void VoiceTransfer::finish(Outcome outcome)
{
    const Mode mode = m_mode;
    m_prepareTimer.stop();
    m_sendTimer.stop();
    m_playTimer.stop();
    // A completed upload reports its current word here, before the cut-short accounting below.
    if (outcome == Outcome::Completed && mode == Mode::Upload)
        finishWord();
    // A word cut short reports the pages that went out; those still queued were never sent.
    if (m_current) {
        // For example, 8 pages with 3 still queued and one in flight leaves 4 reported as sent.
        m_current->pages -= m_queue.count() + (m_sending ? 1 : 0);
        finishWord();
    }
    m_queue.clear();
    m_mode = Mode::Idle;
    // Bumping the run id lets any step still waiting see that its run is over.
    ++m_runId;
    m_preparing = false;
    m_ready = true;
    m_host.setActionsEnabled(true);
    m_host.showProgress(false);
    if (mode == Mode::Upload)
        auditUpload(outcome);
    // The message lists each word whose confirmed pages fall short, with how many are missing out
    // of how many.
    if (mode == Mode::Upload && m_unconfirmed > 0) {
        QStringList words;
        for (const WordReport &r : m_reports) {
            if (r.skipped.isEmpty() && r.confirmed < r.pages)
                words << QStringLiteral("%1 (%2 of %3 pages)").arg(r.word).arg(r.pages - r.confirmed).arg(r.pages);
        }
        message(QStringLiteral("The unit did not confirm %1 voice page(s)%2. Those words may not play as recorded; "
                               "upload them again.")
                    .arg(m_unconfirmed)
                    .arg(words.isEmpty() ? QString() : QStringLiteral(" of word ") + words.join(QStringLiteral(", "))));
    }
    emit finished(outcome);
}
