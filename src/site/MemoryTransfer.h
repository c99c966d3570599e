#pragma once

#include "GlobalHold.h"
#include "MemoryItem.h"
#include "QueuedCommand.h"

#include <QObject>
#include <QTimer>
#include <deque>
#include <optional>
#include <vector>

class Program;
class Site;

// What a window does around a memory transfer of its site. The hooks do nothing by default, so
// that korvoctl and the tests run the same transfer without a window.
class MemoryTransferHost
{
public:
    virtual ~MemoryTransferHost() = default;

    // Enables or disables the window's controls for the length of a transfer; controls disabled
    // before it stay so.
    virtual void fieldsEnabled(bool /*enable*/, bool /*hourglass*/) {}
    // The sites window's Disconnect, when the line was lost under a transfer. Returns false when
    // the host leaves it to the transfer, which then disconnects the site itself.
    virtual bool disconnectSite() { return false; }
};

// Moves items between a site and the unit's memories, one read or write per exchange. Each
// record waits in the queue together with the item it moves, so what comes back is always
// handed over as that item. The next record goes out as soon as the event loop is free and the
// site is not busy, while every site's command timer is held. The transfer ends by itself: when
// the queue has run out, when the line is lost (the site is then disconnected) or when the site
// is removed (nothing of it is touched again).
//
// A transfer of a kind of data derives from it and says what to queue, what becomes of an item
// read, and what to tell at the end.
class MemoryTransfer : public QObject
{
    Q_OBJECT
public:
    static constexpr int TickMs = 10;

    enum class Outcome {
        Completed,
        Incomplete,     // some items were not read or not written; the rest were
        ConnectionLost, // the line went away or the site was removed: the queue was emptied
    };
    Q_ENUM(Outcome)

    ~MemoryTransfer() override;

    bool running() const { return m_running; }
    // Progress: records queued in all, and still waiting.
    int total() const { return m_total; }
    int remaining() const { return int(m_steps.size()); }
    // Of the last transfer: items read or written, and those the unit did not deliver or accept.
    int doneItems() const { return int(m_done.size()); }
    int missedItems() const { return int(m_missed.size()); }

signals:
    void progressChanged(int total, int remaining);
    void finished(MemoryTransfer::Outcome outcome);

protected:
    MemoryTransfer(Program &program, Site &site, MemoryTransferHost &host, QObject *parent);

    Program &program() const { return m_program; }
    Site &site() const { return m_site; }
    QString siteLabel() const;

    // Whether the unit can move memory at all; false, having said why, when its version is
    // unknown or it is reached over its web server.
    bool unitReady();
    // Disables the window's fields, connects the site and takes the hold; false, having said
    // `cancelled`, when the site could not be connected.
    bool open(bool download, const QString &cancelled);
    void queueRead(const MemoryItem &item);
    // `bytes` go to the item's place, or to its factory copy.
    void queueWrite(const MemoryItem &item, const QByteArray &bytes, bool toFactoryCopy);
    // Sends what was queued.
    void start();
    // Ends a transfer that was opened but will not start: the hold released, the fields enabled.
    void withdraw();

    bool downloading() const { return m_download; }
    // Of the transfer running or last run: the items read or written, and those missed.
    const std::vector<MemoryItem> &doneList() const { return m_done; }
    const std::vector<MemoryItem> &missedList() const { return m_missed; }

    // The line of the message log each record is announced with.
    virtual QString progressText() const = 0;
    // Keeps the bytes read of an item; false when they are no value of it (the item is missed).
    virtual bool storeRead(const MemoryItem &item, const QByteArray &bytes) = 0;
    // An upload's outcome for the audit trail, given as its result.
    virtual void auditUpload(const QString &result) = 0;
    // Every record has been sent; missedList() holds what the unit did not deliver or take.
    virtual void completed() = 0;
    // The line was lost with `notDone` items neither read nor written; the site is disconnected.
    virtual void interrupted(int notDone) = 0;

private:
    struct Step
    {
        QueuedCommand record;
        MemoryItem item;
    };

    void push(const QueuedCommand &record, const MemoryItem &item);
    void runSoon();
    void tick();
    void send(const Step &step);
    void end();
    void complete();
    void connectionLost();
    void abandon();

    Program &m_program;
    Site &m_site;
    MemoryTransferHost &m_host;
    std::deque<Step> m_steps;
    QTimer m_timer;
    std::optional<GlobalHold> m_hold;
    bool m_running = false;
    bool m_download = false;
    bool m_inRecord = false;
    int m_total = 0;
    std::vector<MemoryItem> m_done;
    std::vector<MemoryItem> m_missed;
};
