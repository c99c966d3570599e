/*
 * The configuration dialog shows one site at a time: a Site tab (SitePageWidget) and a Channels
 * tab (ChannelPageWidget), both edited against the site's shared SiteData. LoadInitialData binds a
 * site index and fills both pages. Edits stay in the widgets until SaveArrs copies them into the
 * images (1 the site page, 2 the current channel, 0 both), which happens on channel and tab
 * switches and on Save. Outside actions arrive as optional callbacks in Actions, and transfers
 * come through a ConfigTransferActions that may be null. m_loading keeps the change handlers quiet
 * while pages are filled, and applyAccessLevel re-derives every control's enabled state.
 */
#include "frmConfiguration.h"

#include "AccessLevels.h"
#include "FolderCheck.h"
#include "ChannelPageWidget.h"
#include "ConfigLists.h"
#include "ConfigTransferActions.h"
#include "ConfigWidgets.h"
#include "Clock.h"
#include "Dialogs.h"
#include "FieldsEnabled.h"
#include "SMTPMailer.h"
#include "SiteMailSettings.h"
#include "LogTemplateSets.h"
#include "FileDialogKind.h"
#include "PortList.h"
#include "Program.h"
#include "QueuedCommand.h"
#include "Site.h"
#include "SiteDirectory.h"
#include "SitePanel.h"
#include "SitePageWidget.h"
#include "SoftwareLog.h"
#include "SoftwareLogs.h"
#include "UnitMemoryMap.h"
#include "UploadMenu.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {


Dialogs::FileRequest requestOf(const FileDialogKind &kind)
{
    // Copies the file-dialog description field by field into the request Dialogs expects.
    return {kind.title, kind.filter, kind.fileName, kind.defaultExtension, kind.filterIndex, kind.folder};
}

// Every control that takes input or shows a caption, not the frames and pages that hold them.
bool isInputControl(const QWidget *w)
{
    // The plain-text edit is matched by its class name through inherits(). Frames, pages and other
    // containers fail every test, so only their children are set.
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractItemView *>(w) ||
           qobject_cast<const QLabel *>(w) || w->inherits("QPlainTextEdit");
}

} // namespace

frmConfiguration::frmConfiguration(Program &program, SiteDirectory &sites, QWidget *parent)
    : QDialog(parent), m_program(program), m_sites(sites)
{
    setObjectName(QStringLiteral("frmConfiguration"));
    setWindowTitle(QStringLiteral("Configuration"));
    // The default opener. setActions keeps it when the new Actions carries none.
    m_actions.openAddress = [](const QUrl &address) { QDesktopServices::openUrl(address); };

    m_sitePage = new SitePageWidget;
    m_channelPage = new ChannelPageWidget;
    m_configTab = new QTabWidget;
    m_configTab->setObjectName(QStringLiteral("ConfigTab"));
    m_configTab->addTab(m_sitePage, QStringLiteral("Site"));
    m_configTab->addTab(m_channelPage, QStringLiteral("Channels"));
    // A switch between Site and Channels stores and reloads the pages (configTabChanged).
    connect(m_configTab, &QTabWidget::currentChanged, this, &frmConfiguration::configTabChanged);

    cmdDownload = ConfigWidgets::button(QStringLiteral("cmdDownload"), QStringLiteral("Download"));
    cmdDownload->setToolTip(QStringLiteral("Download Configuration from the unit."));
    cmdProgram = ConfigWidgets::button(QStringLiteral("cmdProgram"), QStringLiteral("Upload"));
    cmdProgram->setToolTip(QStringLiteral("Upload Configuration to the unit."));
    cmdSave = ConfigWidgets::button(QStringLiteral("cmdSave"), QStringLiteral("Save"));
    cmdClose = ConfigWidgets::button(QStringLiteral("cmdClose"), QStringLiteral("Save && Close"));
    cmdClose->setText(QStringLiteral("Save && Close")); // the doubled "&" shows one "&"
    connect(cmdDownload, &QPushButton::clicked, this, &frmConfiguration::downloadMenu);
    connect(cmdProgram, &QPushButton::clicked, this, &frmConfiguration::uploadMenu);
    connect(cmdSave, &QPushButton::clicked, this, &frmConfiguration::save);
    connect(cmdClose, &QPushButton::clicked, this, &frmConfiguration::saveAndClose);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdDownload);
    buttons->addWidget(cmdProgram);
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_configTab);
    layout->addLayout(buttons);

    tmrGetUnitDateTime = new QTimer(this);
    tmrGetUnitDateTime->setObjectName(QStringLiteral("tmrGetUnitDateTime"));
    tmrGetUnitDateTime->setInterval(1000);
    connect(tmrGetUnitDateTime, &QTimer::timeout, this, &frmConfiguration::showClock);
    // Changing the inner page starts or stops the clock timer.
    connect(m_sitePage, &QTabWidget::currentChanged, this, &frmConfiguration::followClockPage);

    connectSitePage();
    connectChannelPage();
    // With no transfer engine yet, Download, Upload and the reboot buttons are marked unavailable.
    // applyAccessLevel returns early here because no site data is loaded.
    setTransferActions(nullptr);
    resize(760, 600);
}

frmConfiguration::~frmConfiguration() = default;

void frmConfiguration::setActions(Actions actions)
{
    if (!actions.openAddress)
        actions.openAddress = m_actions.openAddress;
    m_actions = std::move(actions);
    // Buttons are looked up by object name across the whole dialog, and a missing name is skipped.
    // Only the "Available" property is set; applyAccessLevel turns it into the enabled state.
    const auto enableIf = [this](const char *name, bool on) {
        if (auto *b = findChild<QPushButton *>(QString::fromLatin1(name)))
            b->setProperty("Available", on);
    };
    enableIf("cmdAccessCodes", bool(m_actions.openAccessCodes));
    enableIf("cmdCalibrate", bool(m_actions.openCalibration));
    enableIf("cmdEditPhones", bool(m_actions.openMasterPhoneList));
    enableIf("cmdEditPhoneList", bool(m_actions.openMasterPhoneList));
    enableIf("cmdEditEmails", bool(m_actions.openMasterEmailList));
    enableIf("cmdEditEmailList", bool(m_actions.openMasterEmailList));
    applyAccessLevel();
}

void frmConfiguration::setTransferActions(ConfigTransferActions *transfer)
{
    m_transfer = transfer;
    for (QPushButton *b : {cmdDownload, cmdProgram})
        b->setProperty("Available", transfer != nullptr);
    // The reboot buttons are looked up as cmdReboot0 to cmdReboot3.
    for (int i = 0; i < 4; ++i) {
        if (auto *b = findChild<QPushButton *>(QStringLiteral("cmdReboot%1").arg(i)))
            b->setProperty("Available", transfer != nullptr);
    }
    applyAccessLevel();
}

Site &frmConfiguration::site() const
{
    return m_sites.site(m_siteIndex);
}

SiteData &frmConfiguration::data() const
{
    // No null check: this is valid only after LoadInitialData has set m_data.
    return *m_data;
}

int frmConfiguration::hardwareId() const
{
    return site().GetHWID();
}

int frmConfiguration::accessLevel() const
{
    return site().accessLevel();
}

bool frmConfiguration::versionKnown() const
{
    return site().IsFWVerValid();
}

void frmConfiguration::log(const QString &text)
{
    // Before any site is loaded, the message goes out without a site label.
    m_program.PrintMsg(m_data ? m_data->seeprom.SiteLabel : QString(), text);
}

void frmConfiguration::LoadInitialData(int siteIndex)
{
    m_siteIndex = siteIndex;
    m_data = m_program.sharedSiteData(siteIndex);
    m_channel = 0;
    // Keeps channelChosen and configTabChanged from storing half-filled pages while they are
    // loaded.
    m_loading = true;
    m_sitePage->setPorts(PortList(m_program).labels());
    m_channelPage->setSite(m_data.get(), hardwareId());
    loadSitePage();
    followPrintResults();
    m_channelPage->setChannelEntries(ConfigLists::channelEntries(data().eeprom.ExpansionCount));
    m_channelPage->showChannel(0);
    LoadChannelInfo(0);
    m_configTab->setCurrentIndex(SiteTab);
    m_sitePage->setCurrentIndex(0);
    m_channelPage->controlTab()->setCurrentIndex(0);
    // Writes the freshly loaded pages straight back, so the images and the pages agree before the
    // snapshot is taken.
    SaveArrs(0);
    applyAccessLevel();
    // Only an administrator with a known firmware version gets a snapshot, which is the base
    // dataNeedsUpload works from.
    if (m_transfer && AccessLevels::isAdministrator(accessLevel()) && versionKnown())
        m_transfer->takeSnapshot();
    m_loading = false;
    // Runs after m_loading is cleared. When the code at index 3 of SERIALPW is empty, the
    // access-code dialog opens at once.
    if (data().eeprom.SERIALPW[3].isEmpty() && m_actions.openAccessCodes)
        m_actions.openAccessCodes(m_siteIndex);
}

SitePageValues frmConfiguration::pageValues() const
{
    SitePageValues values = m_sitePage->values();
    // The page shows a port label. PortList::choose maps it to a number, which is stored as
    // "COMn"; a result of 0 or less stores an empty port.
    const int port = PortList(m_program).choose(values.port);
    values.port = port > 0 ? QStringLiteral("COM%1").arg(port) : QString();
    return values;
}

void frmConfiguration::showPortLabel(SitePageValues &values) const
{
    // The reverse of pageValues: the "COMn" number found in the stored text becomes its display
    // label.
    values.port = PortList(m_program).labelOf(PortList::numberIn(values.port));
}

void frmConfiguration::loadSitePage()
{
    SitePageValues values = SitePage::load(data(), hardwareId());
    showPortLabel(values);
    m_sitePage->setValues(values);
    m_channelPage->setRelayProtect(values.relayProtect);
    // Loads the stored settings of the selected connection type and sets the Download/Upload
    // enabling.
    connectionTypeChosen(values.connType);
}

void frmConfiguration::followPrintResults()
{
    // Drops the link to the previous site's log before following this site's log.
    disconnect(m_printResults);
    const SoftwareLog *log = SoftwareLogs::of(site());
    m_sitePage->showPrintResult(log ? log->lastPrintResult() : QString());
    // Without a log, an empty result is shown and nothing is followed.
    if (log)
        m_printResults = connect(log, &SoftwareLog::printResultChanged, m_sitePage, &SitePageWidget::showPrintResult);
}

void frmConfiguration::LoadChannelInfo(int c)
{
    QStringList problems;
    const ChannelPageValues values = ChannelPage::load(data(), c, hardwareId(), problems);
    // Each problem found while reading the channel goes to the message log.
    for (const QString &problem : problems)
        log(problem);
    m_channelPage->setValues(values, c);
    setWindowTitle(QStringLiteral("Configuration - ") + data().seeprom.SiteLabel + QStringLiteral(" - ") +
                   m_channelPage->channelEntry(c));
}

void frmConfiguration::SaveArrs(int what)
{
    // Nothing is stored before a site is loaded.
    if (!m_data)
        return;
    if (what == 0 || what == 1) {
        SitePageValues values = pageValues();
        // Relay protection is edited on the channel page but stored with the site values.
        values.relayProtect = m_channelPage->relayProtect();
        SitePage::store(values, data(), hardwareId());
    }
    if (what == 0 || what == 2) {
        QStringList problems;
        // Stores into m_channel, the channel being shown, so it must run before m_channel changes.
        ChannelPage::store(m_channelPage->values(), data(), m_channel, hardwareId(), problems);
        for (const QString &problem : problems)
            log(problem);
    }
}

void frmConfiguration::refreshPanel()
{
    m_sites.panel(m_siteIndex).UpdateKorvoGUI();
}

void frmConfiguration::SaveEverything()
{
    // Only an administrator with a known firmware version writes the images and the site file. The
    // panel is refreshed for every user.
    if (versionKnown() && AccessLevels::isAdministrator(accessLevel())) {
        SaveArrs(0);
        if (m_actions.saveSiteFile)
            m_actions.saveSiteFile(m_siteIndex);
    }
    refreshPanel();
}

void frmConfiguration::save()
{
    storePage();
    emit saved(m_siteIndex);
}

void frmConfiguration::storePage()
{
    if (!AccessLevels::isAdministrator(accessLevel())) {
        // Readers and Controllers keep their connection settings and nothing else.
        SitePage::storeConnection(pageValues(), data());
        refreshPanel();
        return;
    }
    if (versionKnown()) {
        SaveEverything();
        return;
    }
    // Without a firmware version, even an administrator stores only the connection settings.
    log(QStringLiteral("Please note, most settings will not be saved until you connect to the unit."));
    SitePage::storeConnection(pageValues(), data());
    refreshPanel();
}

void frmConfiguration::saveAndClose()
{
    // When m_closeAfter is set, this call comes after an upload started here, so the save and the
    // question are skipped.
    if (!m_closeAfter) {
        save();
        // A site reached through the unit's web server cannot be uploaded to.
        const bool uploadable = data().record.ConnType != Site::ConnWebServer && m_transfer;
        if (AccessLevels::isAdministrator(accessLevel()) && versionKnown() && uploadable && m_transfer->dataNeedsUpload()) {
            if (m_program.dialogs().question(QStringLiteral("Changes have been made for this session but have not been "
                                                            "uploaded to the hardware.  Would you like to upload now?"),
                                             QString())) {
                // Set before the upload starts, so the later call knows it is the return from that
                // upload.
                m_closeAfter = true;
                m_transfer->upload(UploadChoice{TransferMode::UploadChanges, false});
            } else {
                // Declining takes a new snapshot instead of uploading.
                m_transfer->takeSnapshot();
            }
        }
    }
    // An upload still running finishes while the dialog is hidden and comes back here.
    if (!m_transfer || !m_transfer->busy())
        m_closeAfter = false;
    hide();
}

void frmConfiguration::FieldsEnabled(bool enable, bool hourglass)
{
    ::FieldsEnabled(this, enable, hourglass);
}

void frmConfiguration::reselectTab()
{
    const int current = m_configTab->currentIndex();
    const QSignalBlocker block(m_configTab);
    // Switches away and back with the tab's signals blocked, so configTabChanged runs for neither
    // switch.
    m_configTab->setCurrentIndex(current == SiteTab ? ChannelsTab : SiteTab);
    m_configTab->setCurrentIndex(current);
}

void frmConfiguration::reloadFromImages()
{
    m_loading = true;
    loadSitePage();
    m_channelPage->setChannelEntries(ConfigLists::channelEntries(data().eeprom.ExpansionCount));
    // Clamps the shown channel when the expansion count has shrunk: with 8 channels, channel 15
    // becomes 7.
    m_channel = std::min(m_channel, ConfigLists::channelCount(data().eeprom.ExpansionCount) - 1);
    m_channelPage->showChannel(m_channel);
    LoadChannelInfo(m_channel);
    applyAccessLevel();
    m_loading = false;
}

void frmConfiguration::SelectConfigTab(int mainTab, int subTab, int channel)
{
    show();
    raise();
    // Any mainTab other than SiteTab selects Channels.
    m_configTab->setCurrentIndex(mainTab == SiteTab ? SiteTab : ChannelsTab);
    QTabWidget *inner = mainTab == SiteTab ? static_cast<QTabWidget *>(m_sitePage) : m_channelPage->controlTab();
    inner->setCurrentIndex(subTab);
    // showChannel ignores -1 and the channel already shown.
    showChannel(channel);
}

void frmConfiguration::SelectPortChoice()
{
    SelectConfigTab(SiteTab, CommPage, -1);
    m_sitePage->focusPort();
    log(QStringLiteral("Choose the serial port of this site, then Save: the site connects."));
}

void frmConfiguration::showChannel(int channel)
{
    // Accepts 0 to 8×ExpansionCount+7, so 0..15 with one expansion. Choosing the channel already
    // shown again does nothing.
    if (channel >= 0 && channel <= 8 * data().eeprom.ExpansionCount + 7 && channel != m_channel) {
        m_channelPage->showChannel(channel);
        channelChosen(channel);
    }
}

void frmConfiguration::reloadChannel(int channel)
{
    if (m_data && channel == m_channel)
        LoadChannelInfo(channel);
}

void frmConfiguration::channelChosen(int c)
{
    // Changes made while pages are being filled are not treated as operator choices.
    if (m_loading)
        return;
    // Order matters: the outgoing channel's edits are stored under the old m_channel before it
    // changes.
    SaveArrs(2);
    m_channel = c;
    LoadChannelInfo(c);
}

void frmConfiguration::configTabChanged()
{
    if (m_loading || !m_data)
        return;
    SaveArrs(2);
    const int selected = m_channelPage->selectedChannel();
    if (selected >= 0 && selected != m_channel) {
        m_channel = selected;
        LoadChannelInfo(selected);
    }
    // Stores the site page, then reloads it from the images with m_loading set, so both tabs show
    // the same stored values.
    SaveArrs(1);
    m_loading = true;
    loadSitePage();
    applyAccessLevel();
    m_loading = false;
    // The clock timer follows whether the Time/Date page is visible now.
    followClockPage();
}

void frmConfiguration::connectionTypeChosen(int type)
{
    // The current page values are the base, so only the connection fields change.
    SitePageValues values = m_sitePage->values();
    SitePage::loadConnection(data(), type, values);
    showPortLabel(values);
    values.connType = type;
    m_sitePage->setConnectionValues(values);
    // Download and Upload are enabled only when the type is not the web server, the button is
    // marked available, and FieldsEnabled has not set FieldsDisabled on the dialog.
    for (QPushButton *b : {cmdDownload, cmdProgram})
        b->setEnabled(type != Site::ConnWebServer && b->property("Available").toBool()
                      && !property("FieldsDisabled").toBool());
}

void frmConfiguration::applyAccessLevel()
{
    if (!m_data)
        return;
    const bool configure = AccessLevels::isAdministrator(accessLevel());
    // For users who are not administrators, the save buttons, the port box and everything in the
    // connection-type frame stay usable.
    QList<QWidget *> kept{cmdSave, cmdClose, m_sitePage->findChild<QWidget *>(QStringLiteral("cmbPort"))};
    if (auto *frame = m_sitePage->findChild<QGroupBox *>(QStringLiteral("fraConnType")))
        kept += frame->findChildren<QWidget *>();
    for (QWidget *w : findChildren<QWidget *>()) {
        // Only the outermost input controls are set; a control inside another input control
        // follows its parent.
        if (!isInputControl(w) || (w->parentWidget() && isInputControl(w->parentWidget())))
            continue;
        const QVariant available = w->property("Available");
        // A control marked unavailable stays disabled, even for an administrator.
        if (available.isValid() && !available.toBool())
            w->setEnabled(false);
        else
            w->setEnabled(configure || kept.contains(w));
    }
    if (configure) {
        // Controls whose enabling follows another control take their state from it again.
        m_sitePage->followDependencies();
        m_channelPage->followEnabling();
        // Re-applies the Download/Upload rule that the loop above overrode.
        connectionTypeChosen(m_sitePage->connectionType());
        // The expansion box stays disabled, even for an administrator.
        findChild<QWidget *>(QStringLiteral("chkExpanPres"))->setEnabled(false);
        showClock();
        // The time upload button starts out disabled.
        m_sitePage->setUploadTimeEnabled(false);
    }
}

void frmConfiguration::followClockPage()
{
    // The one-second timer runs only while the Time/Date page of the Site tab is visible.
    const bool clockShown = isVisible() && m_configTab->currentIndex() == SiteTab
        && m_sitePage->currentIndex() == SitePageWidget::TimeDate;
    if (clockShown && !tmrGetUnitDateTime->isActive()) {
        tmrGetUnitDateTime->start();
        // Shows the clock at once, so there is no blank first second.
        showClock();
    } else if (!clockShown) {
        tmrGetUnitDateTime->stop();
    }
}

void frmConfiguration::showClock()
{
    m_sitePage->showUnitClock(site().IsConnected(), site().UnitDateTime());
}

bool frmConfiguration::mayConfigure()
{
    if (AccessLevels::isAdministrator(accessLevel()))
        return true;
    m_program.dialogs().message(QStringLiteral("Invalid user access level.  Please contact an admin."), QString(),
                                Dialogs::Icon::Critical);
    return false;
}

void frmConfiguration::downloadMenu()
{
    if (!mayConfigure() || !m_transfer)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuDownload"));
    connect(menu.addAction(QStringLiteral("Download Everything")), &QAction::triggered, this,
            [this] { m_transfer->download(TransferMode::Everything); });
    connect(menu.addAction(QStringLiteral("Download Everything (32 Channels)")), &QAction::triggered, this,
            [this] { m_transfer->download(TransferMode::Everything32); });
    // Set for as long as the modal menu is open.
    m_program.PopupMenuShowing = true;
    menu.exec(cmdDownload->mapToGlobal(QPoint(0, cmdDownload->height())));
    m_program.PopupMenuShowing = false;
}

void frmConfiguration::uploadMenu()
{
    if (!mayConfigure() || !m_transfer)
        return;
    const Qt::KeyboardModifiers both = Qt::ShiftModifier | Qt::ControlModifier;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuUpload"));
    for (const UploadMenuEntry &entry :
         uploadMenuEntries((QApplication::keyboardModifiers() & both) == both, hardwareId())) {
        const UploadChoice choice = entry.choice;
        // The choice is copied into the lambda. The menu is local, so its actions end with it
        // after exec.
        connect(menu.addAction(entry.caption), &QAction::triggered, this, [this, choice] { m_transfer->upload(choice); });
        if (entry.separatorAfter)
            menu.addSeparator();
    }
    m_program.PopupMenuShowing = true;
    menu.exec(cmdProgram->mapToGlobal(QPoint(0, cmdProgram->height())));
    m_program.PopupMenuShowing = false;
}

void frmConfiguration::advancedCommand(int index)
{
    // The engine asks first where the command cannot be undone.
    if (m_transfer)
        m_transfer->advanced(index);
}

void frmConfiguration::openAddress(const QUrl &address)
{
    m_actions.openAddress(address);
}

void frmConfiguration::connectSitePage()
{
    SitePageWidget *p = m_sitePage;
    connect(p, &SitePageWidget::connectionTypeChosen, this, &frmConfiguration::connectionTypeChosen);
    connect(p, &SitePageWidget::refreshPorts, this, [this] { m_sitePage->setPorts(PortList(m_program).labels()); });
    connect(p, &SitePageWidget::setBaudRate, this, [this](const QString &baud) { site().SetBaudRate(baud); });
    connect(p, &SitePageWidget::sendTestEmail, this, [this] {
        // Stores the site page's values before the test mail is built.
        SaveArrs(1);
        sendTestEmail();
    });
    connect(p, &SitePageWidget::logTemplateSetChosen, this, [this](int set) {
        const auto chosen = LogTemplateSets::Set(set);
        // The log file is chosen from the set and the page's current software log file (index 2).
        m_sitePage->setLogTemplates(LogTemplateSets::builtIn(chosen),
                                    LogTemplateSets::logFileFor(chosen, m_sitePage->logFile(2)));
    });
    connect(p, &SitePageWidget::accessWebserver, this, [this] {
        openAddress(QUrl(QStringLiteral("http://") + SitePage::webAddress(m_sitePage->values().address)));
    });
    connect(p, &SitePageWidget::rebootWebServer, this,
            [this] { site().addCommand(QueuedCommand::of(QueuedCommand::ResetModules)); });
    connect(p, &SitePageWidget::displayCurrentIp, this, [this] {
        const UnitMemoryMap map = UnitMemoryMap::eeprom(hardwareId());
        // Queues a read of the web server item's address range. When the memory map has no such
        // item, nothing is queued.
        for (const MemoryItem &item : map.items()) {
            if (item.id == ItemId::WebServer) {
                site().addCommand(QueuedCommand::memory(QueuedCommand::WebServerIP, item.address, item.length));
                return;
            }
        }
    });
    connect(p, &SitePageWidget::downloadLog, this, &frmConfiguration::downloadLog);
    connect(p, &SitePageWidget::clearErrorLog, this,
            [this] { site().addCommand(QueuedCommand::of(QueuedCommand::ClearHardwareErrorLog)); });
    connect(p, &SitePageWidget::browseLog, this, &frmConfiguration::browseLog);
    connect(p, &SitePageWidget::openLog, this, [this](int index) {
        const QString path = m_sitePage->logFile(index);
        if (path.isEmpty())
            m_program.dialogs().message(QStringLiteral("No file is chosen for this log yet: choose one with its "
                                                       "\"...\" button."),
                                        QStringLiteral("Open Log"), Dialogs::Icon::Information);
        else
            m_program.dialogs().openWithDefaultProgram(path);
    });
    connect(p, &SitePageWidget::accessCodes, this, [this] {
        if (m_actions.openAccessCodes)
            m_actions.openAccessCodes(m_siteIndex);
    });
    connect(p, &SitePageWidget::editMasterPhones, this, [this] {
        // Stores the current channel before the list editor opens.
        SaveArrs(2);
        if (m_actions.openMasterPhoneList)
            m_actions.openMasterPhoneList(m_siteIndex);
    });
    connect(p, &SitePageWidget::editMasterEmails, this, [this] {
        SaveArrs(2);
        if (m_actions.openMasterEmailList)
            m_actions.openMasterEmailList(m_siteIndex);
    });
    connect(p, &SitePageWidget::advancedCommand, this, &frmConfiguration::advancedCommand);
    connect(p, &SitePageWidget::uploadTime, this, &frmConfiguration::uploadTime);
    connect(p, &SitePageWidget::syncNow, this, [this] {
        // The page shows the same instant that is sent to the unit.
        const QDateTime now = m_program.clock().now();
        m_sitePage->setDateTime(now);
        sendTime(now.date(), now.time().hour(), now.time().minute(), now.time().second());
    });
}

void frmConfiguration::connectChannelPage()
{
    ChannelPageWidget *p = m_channelPage;
    connect(p, &ChannelPageWidget::channelChosen, this, &frmConfiguration::channelChosen);
    connect(p, &ChannelPageWidget::calibrate, this, [this] {
        if (m_actions.openCalibration)
            m_actions.openCalibration(m_siteIndex, m_channel);
    });
    connect(p, &ChannelPageWidget::editMasterPhones, m_sitePage, &SitePageWidget::editMasterPhones);
    connect(p, &ChannelPageWidget::editMasterEmails, m_sitePage, &SitePageWidget::editMasterEmails);
    connect(p, &ChannelPageWidget::browseSound, this, [this](QLineEdit *box) {
        const QString path =
            m_program.dialogs().openFileName(requestOf(FileDialogKind::forOpen(FileDialogKind::Sound, m_program)));
        if (!path.isEmpty())
            box->setText(path);
    });
}

QString frmConfiguration::browseLog(int index)
{
    static const std::array<const char *, 3> defaults = {" HW Data Log", " HW Error Log", " SW Data Log"};
    QString name = m_sitePage->logFile(index);
    if (name.isEmpty())
        name = data().seeprom.SiteLabel + QString::fromLatin1(defaults[size_t(index)]);
    const QString path =
        m_program.dialogs().saveFileName(requestOf(FileDialogKind::forSave(FileDialogKind::Log, name, m_program)));
    if (!path.isEmpty()) {
        m_sitePage->setLogFile(index, path);
        // Remembered so downloadLog does not ask again for a path the operator picked.
        m_chosenLogFiles.insert(path);
    }
    return path;
}

void frmConfiguration::downloadLog(int index)
{
    QString path = m_sitePage->logFile(index);
    // The unit's log is written to this file, which is then opened. A name that came in with an
    // imported site file could point anywhere, so outside the data folder the operator picks
    // the place in the save dialog first.
    if (path.isEmpty() || (!FolderCheck::holdsFile(m_program.dataDirectory(), path) && !m_chosenLogFiles.contains(path)))
        path = browseLog(index);
    if (path.isEmpty()) {
        log(QStringLiteral("Unable to save. No log file selected."));
        return;
    }
    // The command timer writes the log into the file the site record names.
    (index == 0 ? data().record.Logs.HWLogFile : data().record.Logs.HWErrLogFile) = path;
    site().addCommand(QueuedCommand::of(index == 0 ? QueuedCommand::HardwareLog : QueuedCommand::HardwareErrorLog)
                          .withPurpose(QueuedCommand::Purpose::OpenErrorLog));
}

void frmConfiguration::uploadTime()
{
    // Only informs the user; auto sync is turned off below in any case.
    if (m_sitePage->autoSyncChecked())
        m_program.dialogs().message(QStringLiteral("In order to change the time, auto sync must be turned off."),
                                    QString(), Dialogs::Icon::Information);
    data().record.DoSyncClock = false;
    m_sitePage->clearAutoSync();
    const QDate date = QDate::fromString(m_sitePage->dateText(), QStringLiteral("MM-dd-yyyy"));
    const auto time = m_sitePage->timeParts();
    if (date.isValid())
        sendTime(date, time[0], time[1], time[2]);
    else
        log(QStringLiteral("The date must be written MM-DD-YYYY."));
    m_sitePage->setUploadTimeEnabled(false);
}

void frmConfiguration::sendTime(const QDate &date, int hours, int minutes, int seconds)
{
    const auto bytes = [](std::initializer_list<int> values) {
        QByteArray data;
        for (const int v : values)
            data.append(char(v));
        return data;
    };
    // The date is queued before the time. The year goes as year % 100, its last two digits, and
    // each value is cast to a single byte.
    site().addCommand(QueuedCommand::of(QueuedCommand::SetDate, bytes({date.day(), date.month(), date.year() % 100})));
    // Sent as seconds, minutes, hours, in that order.
    site().addCommand(QueuedCommand::of(QueuedCommand::SetTime, bytes({seconds, minutes, hours})));
}

void frmConfiguration::closeEvent(QCloseEvent *event)
{
    // Closed by its frame, the dialog is kept for the next time, as "Save && Close" keeps it.
    event->ignore();
    hide();
}

void frmConfiguration::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Starts the clock if the dialog opens on the Time/Date page.
    followClockPage();
}

void frmConfiguration::hideEvent(QHideEvent *event)
{
    // The clock stops whenever the dialog is hidden, whatever page is shown.
    tmrGetUnitDateTime->stop();
    QDialog::hideEvent(event);
}

void frmConfiguration::sendTestEmail()
{
    if (!m_mailer) {
        log(QStringLiteral("No mailer: nothing was sent."));
        return;
    }
    // The settings come from the site's record, not from the page.
    OutgoingMail mail = SiteMailSettings(site().record().SMTPInfo).mail(OutgoingMail::Purpose::Message);
    // The test goes to the sender's own address: the page names no other recipient.
    mail.recipients = OutgoingMail::recipientList(mail.senderEmail);
    mail.subject = QStringLiteral("SMTP test email from site ") + m_program.siteData(m_siteIndex).seeprom.SiteLabel;
    mail.body = QStringLiteral("Congratulations, your SMTP settings are correctly configured for this site.");
    m_mailer->DoSendMessage(mail);
}
