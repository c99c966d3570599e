#pragma once

#include "FirmwareFile.h"

#include <QPointer>
#include <QWidget>

class FirmwareSession;
class Program;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class Site;

// "Firmware Updater": flashes a KFF file into the unit on a serial port of the user's choice,
// over a link of its own. The site of the current tab is disconnected while the window is open,
// and connected again when it closes if it was connected before;
// when the chosen port is that site's, its configuration can be kept across the update. A left
// press on the logo with Shift, Ctrl or Alt held encodes a HEX file into a KFF file.
class frmFWUpdater : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SiteReleaseLimitMs = 20000;

    // currentSite: the site of the current tab, or null. securityKey enciphers the saved
    // configuration as a site file.
    frmFWUpdater(Program &program, Site *currentSite, const QString &securityKey, QWidget *parent = nullptr);
    ~frmFWUpdater() override;

    // Frees the current site's line, then shows the window (with its data-loss warning) and the
    // ports listed.
    void openWindow();

    // The handlers of the window's controls.
    void DownloadFWVersion();
    void BigButton();
    void Encode();
    // The close command: refused while a flash runs.
    bool closeWindow();

    FirmwareSession &session() { return *m_session; }
    const FirmwareFile &firmware() const { return m_firmware; }

    QLabel *imgLogo = nullptr;
    QComboBox *cmbPort = nullptr;
    QPushButton *cmdRefresh = nullptr;
    QPushButton *cmdConnect = nullptr;
    QLineEdit *PasswordTextBox = nullptr;
    QPushButton *cmdUpdate = nullptr;
    QLabel *lblStep = nullptr; // behind the big button: what the flash is doing
    QProgressBar *picProgress = nullptr;
    QLabel *lblFWInfo = nullptr;
    QPushButton *cmdClose = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void releaseSite();
    void fillPorts();
    int selectedPort() const;
    void setInfo(const QString &text, bool ok);
    void showLoadedCaption();
    void flash();

    Program &m_program;
    QPointer<Site> m_site;
    QString m_securityKey;
    FirmwareSession *m_session;
    FirmwareFile m_firmware;
    QString m_firmwarePath;
    bool m_scanning = false;
    bool m_flashing = false;
    bool m_closing = false;
    bool m_siteWasConnected = false;
};
