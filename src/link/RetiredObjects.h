#pragma once

#include "vqCommExport.h"

#include <QObject>
#include <memory>
#include <vector>

// Objects taken out of use whose methods may still be waiting further up the stack (a site
// removed while its exchange waits for an answer, its panel while a relay press is held).
// Each is freed only once no wait is on the stack any more, so that a wait that wakes up never
// finds its object gone.
class VQCOMM_EXPORT RetiredObjects : public QObject
{
    Q_OBJECT
public:
    explicit RetiredObjects(QObject *parent = nullptr);
    ~RetiredObjects() override;

    void retire(std::unique_ptr<QObject> object);
    int count() const { return int(m_retired.size()); }

private:
    void sweep();

    std::vector<std::unique_ptr<QObject>> m_retired;
    QMetaObject::Connection m_watch;
};
