#pragma once

#include "CommandQueue.h"
#include "SoundConverter.h"
#include "VoiceWords.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <vector>

class Program;
class Site;

// What the voice window does around a transfer; every hook does nothing by default, so korvoctl
// and the tests run the same transfer without a window.
class VoiceTransferHost
{
public:
    enum class RowMark { None, Playing, Played };

    virtual ~VoiceTransferHost() = default;
    virtual void setActionsEnabled(bool) {}
    // The progress window: shown at the start of an upload, closed at its end.
    virtual void showProgress(bool) {}
    virtual void wordStarted(int /*word*/, int /*soundCount*/, const QString & /*label*/) {}
    virtual void setProgress(int /*percent*/) {}
    virtual void markRow(int /*row*/, RowMark) {}
    // The line was lost during a run: the sites window disconnects the site.
    virtual void siteLost() {}
};

// Uploads words into the unit's voice memory ("&Record") and has the unit play them ("&Play"),
// one word after another from the window's own queue. A preparing timer converts the next word
// and queues all its pages once the queue is empty, a sending timer hands one record at a time
// to the site whenever the site is free, and a play timer steps through the words to play.
class VoiceTransfer : public QObject
{
    Q_OBJECT
public:
    static constexpr int TickMs = 10;
    // Every word's pages fit in the queue at once, so adding them never fails half-way.
    static_assert(VoiceWords::MostPackets <= CommandQueue::Capacity);

    struct Word
    {
        int number = 0;
        QString label;
        QStringList files;
    };

    // One word's upload as it ended.
    struct WordReport
    {
        int word = 0;
        int pages = 0;      // packets sent, end marker included
        int bytes = 0;      // sample bytes carried
        int confirmed = 0;  // packets the unit acknowledged
        QString skipped;    // why the word was not uploaded; empty when it was
    };

    enum class Outcome { Completed, Cancelled, Lost };

    VoiceTransfer(Program &program, Site &site, VoiceTransferHost *host = nullptr, QObject *parent = nullptr);
    ~VoiceTransfer() override;

    // Instead of the measured volume of each file.
    void setFixedFactor(std::optional<double> factor) { m_fixedFactor = factor; }

    // False when the run did not start (the reason was shown).
    bool record(const std::vector<Word> &words);
    bool play(const std::vector<int> &words);
    // "Cancel Upload".
    void cancel();
    bool running() const { return m_mode != Mode::Idle; }

    const std::vector<WordReport> &reports() const { return m_reports; }
    int unconfirmedPages() const { return m_unconfirmed; }

signals:
    void wordDone(const VoiceTransfer::WordReport &report);
    void finished(VoiceTransfer::Outcome outcome);

private:
    enum class Mode { Idle, Upload, Play };

    void prepareTick();
    void sendTick();
    void playTick();
    // Converts and queues one word; false when the whole run is to stop.
    bool prepareWord(const Word &word);
    void skip(const Word &word, const QString &why);
    void finishWord();
    void finish(Outcome outcome);
    void auditUpload(Outcome outcome);
    bool unitVersionKnown();
    void message(const QString &text, const QString &title = QString());

    Program &m_program;
    QPointer<Site> m_site;
    VoiceTransferHost m_noHost;
    VoiceTransferHost &m_host;
    SoundConverter m_converter;
    std::optional<double> m_fixedFactor;

    Mode m_mode = Mode::Idle;
    // Changes with every start and end of a run, so a step that waited knows whether its run
    // is still the one going on.
    int m_runId = 0;
    std::vector<Word> m_words;
    size_t m_position = 0;
    bool m_ready = true;
    bool m_preparing = false;
    bool m_sending = false;
    bool m_playDone = false;
    int m_pushedCount = 0;
    int m_playWaitMs = 0;
    CommandQueue m_queue;
    std::optional<WordReport> m_current;
    std::vector<WordReport> m_reports;
    int m_unconfirmed = 0;

    QTimer m_prepareTimer;
    QTimer m_sendTimer;
    QTimer m_playTimer;
};
