#include "modWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cmath>

namespace modWait {

namespace {
int g_depth = 0;
}

int depth()
{
    return g_depth;
}

NestedWait::NestedWait()
{
    ++g_depth;
}

NestedWait::~NestedWait()
{
    --g_depth;
}

void Wait(double milliseconds)
{
    const NestedWait counted;
    if (!(milliseconds > 0)) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(int(std::min(std::ceil(milliseconds), double(std::numeric_limits<int>::max()))));
    loop.exec();
}

} // namespace modWait
