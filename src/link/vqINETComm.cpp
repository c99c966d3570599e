#include "vqINETComm.h"

#include "LinkError.h"
#include "PageUrl.h"
#include "modWait.h"

#include <QDeadlineTimer>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace {

constexpr qint32 MaxPort = 65535;

bool isRunning(const QPointer<QNetworkReply> &transfer)
{
    return transfer && transfer->isRunning();
}

// The description names what went wrong and nothing of the request: the request carries the
// web password and the description ends up in the error log.
LinkError transferError(QNetworkReply::NetworkError error, const char *why = nullptr)
{
    const QByteArray description = QByteArray("HTTP transfer failed: ")
        + (why ? QByteArray(why) : QByteArray(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error)));
    return LinkError(long(error), description.constData());
}

} // namespace

vqINETComm::vqINETComm() = default;

vqINETComm::~vqINETComm()
{
    // A fetch waiting further down the stack wakes up, sees the link gone and returns empty.
    if (isRunning(m_transfer))
        m_transfer->abort();
}

void vqINETComm::setPortNum(qint32 pNumber)
{
    if (pNumber < 1 || pNumber > MaxPort)
        return;
    m_portNum = pNumber;
}

void vqINETComm::vqcDisconnect()
{
    m_connected = false;
    if (isRunning(m_transfer))
        m_transfer->abort();
    m_busy = false;
}

void vqINETComm::waitForEarlierRequest()
{
    const QPointer<vqINETComm> self(this);
    const QDeadlineTimer deadline(std::max<qint64>(0, m_timeout));
    while (isRunning(m_transfer) && !deadline.hasExpired()) {
        modWait::Wait(BusyPollMs);
        if (!self)
            return;
    }
}

QByteArray vqINETComm::fetch(const QString &host, qint32 port, const QString &page)
{
    const QPointer<vqINETComm> self(this);
    waitForEarlierRequest();
    if (!self || isRunning(m_transfer))
        return {};

    QNetworkRequest request(PageUrl::make(host, port, page, QDateTime::currentDateTime()));
    m_busy = true;
    QNetworkReply *reply = m_manager.get(request);
    m_transfer = reply;

    const char *cutOff = nullptr;
    const auto giveUp = [&cutOff, reply](const char *why) {
        cutOff = why;
        reply->abort();
    };
    QTimer idle;
    QTimer total;
    for (QTimer *bound : {&idle, &total}) {
        bound->setSingleShot(true);
        connect(bound, &QTimer::timeout, reply, [&giveUp] { giveUp("the server did not answer in time"); });
    }
    connect(reply, &QNetworkReply::metaDataChanged, &idle, qOverload<>(&QTimer::start));
    connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) {
        idle.start();
        if (received > MaxPageBytes)
            giveUp("the page is too large");
    });
    idle.start(RequestIdleTimeoutMs);
    total.start(RequestTotalTimeoutMs);
    modWait::Loop loop;
    loop.quitOn(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        loop.exec();
    // A link released during the wait took its manager and the reply with it.
    if (!self)
        return {};

    const std::unique_ptr<QNetworkReply> finished(reply);
    m_busy = false;
    if (cutOff)
        throw transferError(reply->error(), cutOff);
    if (reply->error() != QNetworkReply::NoError)
        throw transferError(reply->error());
    return reply->readAll();
}

QByteArray vqINETComm::vqcDownload(const QString &sHost, qint32 lPort, const QString &sFile)
{
    try {
        return fetch(sHost, lPort, sFile);
    } catch (const LinkError &) {
        return {};
    }
}

QByteArray vqINETComm::HTTPReq_GET(const QString &sHost, qint32 sPort, const QString &sRequest, bool waitForComplete)
{
    Q_UNUSED(waitForComplete) // every request runs to its end or to its bound
    return fetch(sHost, sPort, sRequest);
}
