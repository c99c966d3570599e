#pragma once

#include "vqCommExport.h"

#include <QEventLoop>
#include <QObject>

namespace modWait {

// Returns after `milliseconds` while the event loop keeps running, so timers and user actions
// of the whole program run inside any wait.
VQCOMM_EXPORT void Wait(double milliseconds);

// Runs the events pending now and returns. It counts as a wait that already has what it
// waited for, so no new exchange starts inside it: a site's exchange started here would keep
// the caller, and every wait under it, from returning for as long as exchanges keep nesting.
VQCOMM_EXPORT void processPending();

// How many waits that run the event loop are on the stack right now. An object retired while
// this is above zero may have a method waiting further up the stack, so it is freed only once
// the count is back at zero.
VQCOMM_EXPORT int depth();

// Tells each time the last wait on the stack has returned; a queued connection to it runs its
// slot from the outermost event loop.
class VQCOMM_EXPORT StackWatch : public QObject
{
    Q_OBJECT
public:
    static StackWatch &instance();

signals:
    void backAtTop();
};

// Whether a wait on the stack already has what it waited for and only waits for the waits
// above it to return. New exchanges hold back meanwhile, so that the stack unwinds instead of
// keeping the finished wait underneath ever newer ones.
VQCOMM_EXPORT bool unwinding();

// Counts one wait for as long as it lives: every nested event loop of the program holds one.
class VQCOMM_EXPORT NestedWait
{
public:
    NestedWait();
    ~NestedWait();
    NestedWait(const NestedWait &) = delete;
    NestedWait &operator=(const NestedWait &) = delete;

    // The wait is over; it returns as soon as the waits above it have returned.
    void release();

private:
    bool m_released = false;
};

// A counted event loop that is released when it quits.
class VQCOMM_EXPORT Loop
{
public:
    template <typename Sender, typename Signal>
    void quitOn(const Sender *sender, Signal signal)
    {
        QObject::connect(sender, signal, &m_loop, [this] { quit(); });
    }
    void quit();
    void exec() { m_loop.exec(); }

private:
    NestedWait m_counted;
    QEventLoop m_loop;
};

} // namespace modWait
