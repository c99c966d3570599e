#pragma once

#include "HexImage.h"
#include "LoaderPlan.h"

#include <QObject>
#include <QString>
#include <memory>

class IvqSerialComm;
class Program;
class vqSerialComm;

// The updater's own conversation with a unit over a serial link of its own, created fresh with
// the link's default settings, so it serves units that are no site and units whose firmware no
// longer runs. It asks for the firmware version, brings the unit into its boot loader and writes
// an image through it. Every wait lets the event loop run and is measured on a monotonic clock.
// Questions and error boxes go through the program's Dialogs.
class FirmwareSession : public QObject
{
    Q_OBJECT
public:
    static constexpr int ReplyLimitMs = 5000;
    static constexpr quint8 Greeting = 0xC1;

    explicit FirmwareSession(Program &program, QObject *parent = nullptr);
    ~FirmwareSession() override;

    IvqSerialComm &link();
    void setPassword(const QString &password) { m_password = password; }
    QString password() const { return m_password; }

    // Recovery mode flashes a unit whose program no longer answers: its version is not asked
    // for, and the loader is greeted until the unit's power is cycled.
    bool recovery() const { return m_recovery; }
    void setRecovery(bool on) { m_recovery = on; }

    // The password as the access-code field takes it: its characters, then one 0 byte.
    QByteArray InitPW() const;
    // One framed request with the updater's password; the checked answer body, or empty.
    QByteArray cmdKorvo(quint8 command);
    // The unit's answer to the version request ("k2.05"), or empty; offers recovery mode when
    // the unit does not answer as it should.
    QByteArray DownloadFirmware();
    // Brings the unit into its loader and writes the image's packets. The image must have been
    // checked (FirmwareFile) before.
    bool DoFWUpload(const std::vector<HexRow> &rows);
    bool SendFirmware(const std::vector<LoaderPacket> &packets);

signals:
    // What the transfer is doing ("Writing Flash Data...").
    void stepChanged(const QString &text);
    // The packet just sent, and the window's information line.
    void infoChanged(const QString &text);
    void progressChanged(int done, int total);

private:
    // The loader's reply: what arrives until `enough` bytes are in, or nothing within the limit.
    QByteArray awaitReply(int enough, int stepMs, int limitMs);
    bool greetLoader();
    void error(const QString &text);
    bool linkOpen() const;

    Program &m_program;
    std::unique_ptr<vqSerialComm> m_link;
    QString m_password;
    bool m_recovery = false;
    // The hardware identity of the last version answer (the main model until one came): it
    // places the update-mode byte of the closing packet.
    int m_hardwareId = 0;
};
