/*
 * Finds where the request head ends, refuses heads that are too long, and takes apart the request
 * line. A head may end with CRLF or bare LF line endings, whichever blank line comes first. The
 * method must be upper-case letters only. The target loses its fragment and splits into a page and
 * parameters at the first "?" or "&". Both are percent-decoded and their names lower-cased.
 */
#include "HttpRequest.h"

#include <QList>
#include <QUrl>

HttpRequest::Parse HttpRequest::parse(const QByteArray &received, HttpRequest *request)
{
    const qsizetype end = received.indexOf("\r\n\r\n");
    const qsizetype bareEnd = received.indexOf("\n\n");
    // Takes the earlier of the two markers. For example, "\n\n" at 30 and "\r\n\r\n" at 40 gives
    // 30.
    const qsizetype headEnd = end >= 0 && (bareEnd < 0 || end < bareEnd) ? end : bareEnd;
    // Until the longest end marker could no longer start within the limit, more bytes may still
    // end the head in time: refusing earlier would make the answer depend on how reads fall.
    if (headEnd < 0)
        return received.size() > MaxHead + 3 ? Parse::TooLarge : Parse::Incomplete;
    if (headEnd > MaxHead)
        return Parse::TooLarge;

    // The request line is everything before the first LF, with the CR removed by trimmed().
    const QByteArray requestLine = received.left(received.indexOf('\n')).trimmed();
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/1.") || !parts[1].startsWith('/') || parts[0].isEmpty())
        return Parse::Bad;
    for (char c : parts[0])
        if (c < 'A' || c > 'Z')
            return Parse::Bad;
    request->method = parts[0];

    QByteArray target = parts[1].mid(1);
    const qsizetype fragment = target.indexOf('#');
    if (fragment >= 0)
        target.truncate(fragment);
    qsizetype split = target.indexOf('?');
    const qsizetype amp = target.indexOf('&');
    // For the target "/Status&ch=2?x", the "&" at 6 comes before the "?" at 11. The page becomes
    // "status" and the parameter "ch" gets "2?x".
    if (split < 0 || (amp >= 0 && amp < split))
        split = amp;
    const QByteArray page = split < 0 ? target : target.left(split);
    request->page = QUrl::fromPercentEncoding(page).toLower();
    request->query.clear();
    if (split >= 0) {
        for (const QByteArray &pair : target.mid(split + 1).split('&')) {
            // Stray "&&" or a trailing "&" makes empty pairs, and these are skipped. A name
            // without "=" gets an empty value.
            if (pair.isEmpty())
                continue;
            const qsizetype eq = pair.indexOf('=');
            const QByteArray name = eq < 0 ? pair : pair.left(eq);
            const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
            // A repeated name keeps its last value, because insert replaces the earlier one.
            request->query.insert(QUrl::fromPercentEncoding(name).toLower(), QUrl::fromPercentEncoding(value));
        }
    }
    return Parse::Complete;
}
