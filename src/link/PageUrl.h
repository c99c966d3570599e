#pragma once

#include "vqCommExport.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

// The address of one page of a unit's web server. Callers give host, port and a page request
// that already carries its query; the address is plain HTTP, and a time stamp at the end keeps
// caches on the way from answering in the unit's place.
namespace PageUrl {

VQCOMM_EXPORT QUrl make(const QString &host, qint32 port, const QString &page, const QDateTime &now);

} // namespace PageUrl
