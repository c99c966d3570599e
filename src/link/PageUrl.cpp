#include "PageUrl.h"

namespace PageUrl {

QUrl make(const QString &host, qint32 port, const QString &page, const QDateTime &now)
{
    static const QLatin1String scheme("http://");
    // A host typed with its scheme is still the same plain HTTP server.
    const QString bareHost = host.startsWith(scheme, Qt::CaseInsensitive) ? host.mid(scheme.size()) : host;
    return QUrl(scheme + bareHost + QLatin1Char(':') + QString::number(port) + QLatin1Char('/') + page
                    + QLatin1String("&timestamp=") + now.toString(QStringLiteral("yyyyMMddHHmmss")),
                QUrl::TolerantMode);
}

} // namespace PageUrl
