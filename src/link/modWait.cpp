/*
 * Counts the nested event loops with two globals: every NestedWait adds to the depth while it
 * lives and, once released, to the count behind unwinding. Loop and processPending each hold one,
 * Wait runs a Loop on a timer, and the last one to end emits backAtTop.
 */
#include "modWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cmath>

namespace modWait {

namespace {
int g_depth = 0;
int g_released = 0;
} // namespace

int depth()
{
    return g_depth;
}

NestedWait::NestedWait()
{
    ++g_depth;
}

StackWatch &StackWatch::instance()
{
    static StackWatch watch;
    return watch;
}

NestedWait::~NestedWait()
{
    --g_depth;
    if (m_released)
        --g_released;
    if (g_depth == 0)
        emit StackWatch::instance().backAtTop();
}

void NestedWait::release()
{
    if (m_released)
        return;
    m_released = true;
    ++g_released;
}

bool unwinding()
{
    return g_released > 0;
}

void Loop::quit()
{
    m_counted.release();
    m_loop.quit();
}

void processPending()
{
    NestedWait counted;
    counted.release();
    QCoreApplication::processEvents();
}

void Wait(double milliseconds)
{
    // The negated test also catches NaN, which fails every comparison.
    if (!(milliseconds > 0)) {
        processPending();
        return;
    }
    Loop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    loop.quitOn(&timer, &QTimer::timeout);
    // Rounds up, so 2.3 ms waits 3 ms, and clamps the value to the int range that QTimer takes.
    timer.start(int(std::min(std::ceil(milliseconds), double(std::numeric_limits<int>::max()))));
    loop.exec();
}

} // namespace modWait
