#pragma once

#include "AlarmKinds.h"
#include "ConnectionState.h"

#include <QString>
#include <QTimer>

class Program;
class Site;

// The site's connection from start to end: the link settings, connecting and identifying the
// unit (serial, modem or web server), the state and what is shown of it, disconnecting, a lost
// connection and the reconnect timer, offline mode and the serial-speed change.
class SiteConnection
{
public:
    SiteConnection(Site &site, Program &program);
    SiteConnection(const SiteConnection &) = delete;
    SiteConnection &operator=(const SiteConnection &) = delete;

    int type() const { return m_connType; }
    void setType(int type) { m_connType = type; }
    ConnectionState state() const { return m_state; }
    const ConnectionView &view() const { return m_view; }
    QString typeLabel() const { return m_lblConnectType; }
    QString tabPicture() const { return m_tabPicture; }
    // The tab shows the highest alarm level of the unit's new stack: "red", "yellow", or its
    // connected picture "green" once no alarm is left.
    void showAlarmLevel(AlarmKinds::Level level);

    quint8 hardwareId() const { return m_hwid; }
    quint8 boardRevision() const { return m_pcbRev; }

    void SetConnectionParams();
    bool Connect();
    void Disconnect();
    void ChangeStatus(int status);
    bool IsConnected() const;
    void SetOfflineMode(bool on);
    bool offline() const { return m_offline; }
    void SetExpansionPacks();
    void DownloadUnitInfo();
    void LoadUnitInformation(quint8 hardwareId, quint8 boardRevision);
    void SetBaudRate(const QString &baud);
    bool ConnectAndPrepareKorvo(bool hold);
    // Three polls went unanswered and a ping too, or the line went away.
    void connectionDropped();
    bool reconnectTimerActive() const { return m_tmrSiteReconnect.isActive(); }
    void stopReconnecting() { m_tmrSiteReconnect.stop(); }
    void reconnectTick();

private:
    // A serial or modem site without a port: Connect asks for one instead.
    bool needsPortChoice() const;
    bool connectSerialOrModem();
    bool connectWebServer();
    void dialModem();
    void show(ConnectionState state);

    Site &m_site;
    Program &m_program;
    int m_connType = 0;
    ConnectionState m_state = ConnectionState::Disconnected;
    ConnectionView m_view;
    QString m_lblConnectType;
    QString m_tabPicture = QStringLiteral("black");
    QTimer m_tmrSiteReconnect;
    bool m_offline = false;
    quint8 m_offlineSavedExpansions = 0;
    qint64 m_secondsSinceDialling = -1;
    quint8 m_hwid = 0;
    quint8 m_pcbRev = 0;
};
