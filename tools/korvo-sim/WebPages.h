#pragma once

#include <QByteArray>
#include <QElapsedTimer>

struct HttpRequest;
class SimUnit;

// The unit's web module: the pages and XML documents it serves. "auth.spi" logs in with a
// computer access code (the `pw` parameter), "auth.xml" tells the level granted (plus 1, 0 for
// none) and the chassis count, "meters.spi" asks for the readings (`mtrreq`) or the labels
// (`lblreq`) of a group, which "meters.xml" then shows once they are ready (the group reads 120
// until then), together with the relay, LED and alarm elements; "control.spi" operates relays and
// acknowledges alarms through the unit's own command checks.
class WebPages
{
public:
    struct Response
    {
        int status = 200;
        QByteArray contentType = "text/plain";
        QByteArray body;
    };

    static constexpr int NotReady = 120;

    // `prepareMs`: how long the module takes to gather a group after "meters.spi".
    WebPages(SimUnit &unit, int prepareMs);

    Response answer(const HttpRequest &request);

private:
    // The level that the request's `pw` opens, -1 for none.
    int levelOf(const HttpRequest &request) const;
    Response auth(const HttpRequest &request);
    Response authXml() const;
    Response prepare(const HttpRequest &request);
    Response metersXml() const;
    Response control(const HttpRequest &request);

    SimUnit &m_unit;
    int m_prepareMs;
    int m_level = -1;  // granted by the last log-in
    int m_group = 0;
    bool m_labels = false;
    QElapsedTimer m_preparing;
};
