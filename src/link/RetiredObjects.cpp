#include "RetiredObjects.h"

#include "modWait.h"

#include <QTimer>

RetiredObjects::RetiredObjects(QObject *parent) : QObject(parent) {}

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
    // The caller may still be using it: it goes from a later pass of the event loop, or when
    // the last wait on the stack has returned if waits are running then. Programs whose sites
    // poll back to back are seldom between waits, so a retry on a timer could miss every such
    // moment.
    if (!m_watch)
        m_watch = connect(&modWait::StackWatch::instance(), &modWait::StackWatch::backAtTop, this,
                          &RetiredObjects::sweep, Qt::QueuedConnection);
    QTimer::singleShot(0, this, &RetiredObjects::sweep);
}

void RetiredObjects::sweep()
{
    // Only the outermost event loop may free.
    if (modWait::depth() > 0 || m_retired.empty())
        return;
    disconnect(m_watch);
    m_watch = {};
    std::vector<std::unique_ptr<QObject>> freed;
    freed.swap(m_retired);
    while (!freed.empty())
        freed.erase(freed.begin());
}
