#pragma once

#include "SitePage.h"
#include "TransferMode.h"

#include <QSet>
#include <QDialog>
#include <functional>
#include <memory>

class ChannelPageWidget;
class ConfigTransferActions;
class Program;
class QPushButton;
class QTabWidget;
class QTimer;
class QUrl;
class SMTPMailer;
class Site;
class SiteDirectory;
class SitePageWidget;
struct SiteData;

// "Configuration": edits one site's unit settings (its two memory images), the program-side
// settings of the site and the settings of each channel, and starts the transfers that move the
// images to and from the unit. Created once by the sites window and hidden when closed.
class frmConfiguration : public QDialog
{
    Q_OBJECT
public:
    // Pages of the outer tab control.
    enum MainTab { SiteTab = 0, ChannelsTab = 1 };
    // The site page that holds the port list.
    static constexpr int CommPage = 1;

    // What the dialog asks of the windows around it; an action left empty disables its button.
    struct Actions
    {
        std::function<void(int site)> saveSiteFile;          // without asking
        std::function<void(int site)> openAccessCodes;
        std::function<void(int site, int channel)> openCalibration;
        std::function<void(int site)> openMasterPhoneList;
        std::function<void(int site)> openMasterEmailList;
        std::function<void(const QUrl &address)> openAddress; // the system's browser by default
    };

    frmConfiguration(Program &program, SiteDirectory &sites, QWidget *parent = nullptr);
    ~frmConfiguration() override;

    void setActions(Actions actions);
    // The program's mailer, for "Send Test Email"; without one the test sends nothing.
    void setMailer(SMTPMailer *mailer) { m_mailer = mailer; }
    // The transfer engine; without one "Download" and "Upload" and the advanced commands are
    // disabled.
    void setTransferActions(ConfigTransferActions *transfer);

    // Fills the dialog for site `siteIndex` (channel 0, first pages) and applies the user's rights.
    void LoadInitialData(int siteIndex);
    // Shows the dialog on a page: mainTab 0 with a page of the site tabs, 1 with a page of the
    // channel tabs and channel `channel` when the unit has it.
    void SelectConfigTab(int mainTab, int subTab, int channel);
    // Shows the Comm page with the port list focused, for a site that has no port yet.
    void SelectPortChoice();
    // The channel page shows channel `channel` (the one shown before is stored first).
    void showChannel(int channel);
    // The channel page filled again from the images, when it shows `channel`.
    void reloadChannel(int channel);

    // Controls into the images and the site record: 0 both, 1 site settings, 2 the selected
    // channel.
    void SaveArrs(int what);
    // Images from the dialog, the site file and the site panel, when the unit's version is known
    // and the user may configure; otherwise only the panel.
    void SaveEverything();
    // "Save"; tells `saved` afterwards.
    void save();
    // "Save && Close": may offer the upload of what changed; hides the dialog.
    void saveAndClose();

    // For the transfer engine: the fields while a transfer runs, the current page set up again,
    // and the pages filled again from the images once it is over.
    void FieldsEnabled(bool enable, bool hourglass);
    void reselectTab();
    void reloadFromImages();
    // Set while an upload started by "Save && Close" runs; the engine runs saveAndClose() after.
    bool closeAfter() const { return m_closeAfter; }

    int siteIndex() const { return m_siteIndex; }
    int channelIndex() const { return m_channel; }
    QTabWidget &configTab() const { return *m_configTab; }
    SitePageWidget &sitePage() const { return *m_sitePage; }
    ChannelPageWidget &channelPage() const { return *m_channelPage; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

signals:
    // "Save" (also within "Save && Close") stored the page into site `siteIndex`'s record.
    void saved(int siteIndex);

private:
    void sendTestEmail();
    Site &site() const;
    SiteData &data() const;
    int hardwareId() const;
    int accessLevel() const;
    bool versionKnown() const;
    void log(const QString &text);
    void loadSitePage();
    // The delivery options show what the site's last print came to, and each new outcome.
    void followPrintResults();
    // What "Save" stores, by the user's rights and what is known of the unit.
    void storePage();
    // The page's values with the chosen port as its number ("COM3"), a new adapter given one.
    SitePageValues pageValues() const;
    // The port as the port list names it.
    void showPortLabel(SitePageValues &values) const;
    void LoadChannelInfo(int c);
    void channelChosen(int c);
    void configTabChanged();
    void connectionTypeChosen(int type);
    void applyAccessLevel();
    void followClockPage();
    void showClock();
    void refreshPanel();
    bool mayConfigure();
    void downloadMenu();
    void uploadMenu();
    void advancedCommand(int index);
    void connectSitePage();
    void connectChannelPage();
    // The file the operator chose, or nothing when the dialog was cancelled.
    QString browseLog(int index);
    void downloadLog(int index);
    void sendTime(const QDate &date, int hours, int minutes, int seconds);
    void uploadTime();
    void openAddress(const QUrl &address);

    Program &m_program;
    SiteDirectory &m_sites;
    Actions m_actions;
    ConfigTransferActions *m_transfer = nullptr;
    std::shared_ptr<SiteData> m_data; // the site's record, held while the dialog shows it
    int m_siteIndex = 0;
    SMTPMailer *m_mailer = nullptr;
    int m_channel = 0;
    bool m_loading = false;
    bool m_closeAfter = false;

    QTabWidget *m_configTab;
    SitePageWidget *m_sitePage;
    // Log files the operator picked in the save dialog while the editor was open.
    QSet<QString> m_chosenLogFiles;
    ChannelPageWidget *m_channelPage;
    QPushButton *cmdDownload, *cmdProgram, *cmdSave, *cmdClose;
    QTimer *tmrGetUnitDateTime;
    QMetaObject::Connection m_printResults;
};
