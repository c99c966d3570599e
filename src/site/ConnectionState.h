#pragma once

#include <QString>

// Where a site's connection stands. Logic asks this; the texts and pictures that show it are
// made from it in one place (ConnectionView).
enum class ConnectionState { Disconnected, Connecting, Connected, Disconnecting };

// What the site's panel and tab show of its connection.
struct ConnectionView
{
    QString status = QStringLiteral("Connection status: Not Connected");
    QString buttonCaption = QStringLiteral("Connect"); // or "Disconnect", "Hang Up"
    bool buttonEnabled = true;
    bool logNowEnabled = false;
    // The tab's picture key; empty leaves the picture as it was.
    QString tabPicture;

    // What is shown once the connection reaches `state`; what the state does not name (the
    // button while connecting or disconnecting, the log-now entry) stays as `shown` had it.
    // timeouts: polls gone unanswered in a row while connected.
    static ConnectionView next(const ConnectionView &shown, ConnectionState state, bool modem, const QString &phone,
                               int timeouts);
};
