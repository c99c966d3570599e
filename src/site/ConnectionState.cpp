#include "ConnectionState.h"

// Works out what a site's connection controls show for a connection state. It starts from the view
// already shown, so a field a state does not set keeps its shown value.
ConnectionView ConnectionView::next(const ConnectionView &shown, ConnectionState state, bool modem, const QString &phone,
                                    int timeouts)
{
    ConnectionView view = shown;
    // The picture is cleared first, so only Connected (green) and Disconnecting (black) show one.
    view.tabPicture.clear();
    QString status;
    switch (state) {
    case ConnectionState::Connecting:
        status = modem ? QStringLiteral("Establishing link with '") + phone + QLatin1Char('\'')
                       : QStringLiteral("Connecting");
        // Only a dialling modem can be stopped half way.
        view.buttonEnabled = modem;
        if (modem)
            view.buttonCaption = QStringLiteral("Hang Up");
        break;
    case ConnectionState::Connected:
        // Any timeout on a connected site shows its count, for example "Timed Out [2]".
        status = timeouts == 0 ? QStringLiteral("Connected") : QStringLiteral("Timed Out [%1]").arg(timeouts);
        view.buttonCaption = QStringLiteral("Disconnect");
        view.buttonEnabled = true;
        view.logNowEnabled = true;
        view.tabPicture = QStringLiteral("green");
        break;
    case ConnectionState::Disconnected:
        status = QStringLiteral("Not Connected");
        view.buttonCaption = QStringLiteral("Connect");
        view.buttonEnabled = true;
        view.logNowEnabled = false;
        break;
    case ConnectionState::Disconnecting:
        status = QStringLiteral("Disconnecting");
        view.buttonEnabled = false;
        view.tabPicture = QStringLiteral("black");
        break;
    }
    view.status = QStringLiteral("Connection status: ") + status;
    return view;
}
