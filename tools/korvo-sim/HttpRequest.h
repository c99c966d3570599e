#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// One request to the unit's web server, taken from the bytes received so far. The unit serves
// GET only and reads nothing but the request line; the page may carry its parameters after a
// "?" or, as the program sends some pages, straight after an "&".
struct HttpRequest
{
    enum class Parse { Incomplete, Complete, Bad, TooLarge };

    // A request head larger than this is refused.
    static constexpr int MaxHead = 8192;

    QByteArray method;
    QString page;                     // without the leading "/", lower case
    QHash<QString, QString> query;    // parameter names lower case, values percent-decoded

    // Complete once the head has ended with an empty line; Bad for anything that is not an
    // HTTP/1.x request line with a target starting with "/".
    static Parse parse(const QByteArray &received, HttpRequest *request);
};
