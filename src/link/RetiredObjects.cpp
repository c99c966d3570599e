#include "RetiredObjects.h"

#include "modWait.h"

namespace {
// How often a sweep held back by a wait is tried again.
constexpr int SweepRetryMs = 20;
} // namespace

RetiredObjects::RetiredObjects(QObject *parent) : QObject(parent)
{
    m_sweep.setInterval(SweepRetryMs);
    connect(&m_sweep, &QTimer::timeout, this, &RetiredObjects::sweep);
}

RetiredObjects::~RetiredObjects()
{
    // Freed in the order they were retired: a panel goes before the site it shows.
    while (!m_retired.empty())
        m_retired.erase(m_retired.begin());
}

void RetiredObjects::retire(std::unique_ptr<QObject> object)
{
    if (!object)
        return;
    m_retired.push_back(std::move(object));
    m_sweep.start();
}

void RetiredObjects::sweep()
{
    // The timer also fires inside nested waits; only the outermost event loop may free.
    if (modWait::depth() > 0)
        return;
    m_sweep.stop();
    std::vector<std::unique_ptr<QObject>> freed;
    freed.swap(m_retired);
    while (!freed.empty())
        freed.erase(freed.begin());
}
