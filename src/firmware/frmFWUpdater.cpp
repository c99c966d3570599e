/*
 * Builds the firmware updater window and runs it by hand-off. openWindow frees the current site's
 * serial line, then the user picks a port, reads the unit's version through the FirmwareSession,
 * chooses a KFF file with the big button and presses it again to flash. flash waits for a
 * FirmwareUpdate to finish while the session's signals feed the step label, the progress bar and
 * the info line. The flags m_scanning, m_flashing and m_closing keep the handlers from overlapping
 * and let only closeWindow close the window; closeEvent forgets the loaded file, drops the link
 * and reconnects the site if it was connected before. A modified left press on the logo opens the
 * HEX-to-KFF encoder instead.
 */
#include "frmFWUpdater.h"
#include "WizardSetup.h"

#include "Dialogs.h"
#include "FileDialogKind.h"
#include "FirmwareSession.h"
#include "FirmwareUpdate.h"
#include "IvqSerialComm.h"
#include "PortList.h"
#include "Program.h"
#include "Site.h"
#include "SiteRecord.h"
#include "modWait.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QTimer>

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString BrowseCaption = QStringLiteral("Press here to browse for KFF files");
const QColor Cyan(0, 192, 192);   // &H00C0C000&
const QColor DarkRed(192, 0, 0);  // &H000000C0&

// Paints the banner in code: a 460 by 64 horizontal gradient with a bold 20 pt title and a 9 pt
// subtitle below it. The painter is still open on the pixmap at the return, and its destructor
// ends the painting when the function exits.
QPixmap logo()
{
    QPixmap picture(460, 64);
    QPainter p(&picture);
    QLinearGradient fill(0, 0, 460, 0);
    fill.setColorAt(0, QColor(0, 64, 96));
    fill.setColorAt(1, QColor(0, 160, 176));
    p.fillRect(picture.rect(), fill);
    p.setPen(Qt::white);
    QFont big = p.font();
    big.setBold(true);
    big.setPointSize(20);
    p.setFont(big);
    p.drawText(QRect(16, 0, 440, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KORVO-8"));
    QFont small = p.font();
    small.setPointSize(9);
    small.setBold(false);
    p.setFont(small);
    p.drawText(QRect(18, 38, 440, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Firmware Updater"));
    return picture;
}

// Shows the wait cursor for the life of the object, so every return path of the handler that holds
// it restores the cursor. Qt keeps override cursors on a stack, so nested holders undo only their
// own cursor.
class HourGlass
{
public:
    HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourGlass() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// The session gets this window as its Qt parent, so it is deleted with the window; the firmware
// file is a plain member and lives as long as the window does.
frmFWUpdater::frmFWUpdater(Program &program, Site *currentSite, const QString &securityKey, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
    , m_program(program)
    , m_site(currentSite)
    , m_securityKey(securityKey)
    , m_session(new FirmwareSession(program, this))
    , m_firmware(program)
{
    setWindowTitle(QString::fromLatin1(Program::Title) + QStringLiteral(" v%1.%2.%3 Firmware Updater")
                                                             .arg(Program::versionMajor())
                                                             .arg(Program::versionMinor())
                                                             .arg(Program::versionRevision()));
    imgLogo = new QLabel(this);
    imgLogo->setPixmap(logo());
    // A QLabel has no click signal, so the logo's own events are routed through eventFilter, which
    // turns a modified left press into Encode.
    imgLogo->installEventFilter(this);

    cmbPort = new QComboBox(this);
    cmbPort->setToolTip(QStringLiteral("COM port selection for serial comm."));
    cmdRefresh = new QPushButton(QStringLiteral("Refresh"), this);
    cmdRefresh->setToolTip(QStringLiteral("Look for serial ports again (an adapter just plugged in)"));
    cmdConnect = new QPushButton(QStringLiteral("Download FW Version"), this);
    PasswordTextBox = new QLineEdit(this);
    PasswordTextBox->setAlignment(Qt::AlignRight);
    // The unit's access code is a secret: it is typed, never shown.
    PasswordTextBox->setEchoMode(QLineEdit::Password);

    cmdUpdate = new QPushButton(BrowseCaption, this);
    // Stays disabled until DownloadFWVersion has read a version, or recovery mode lets it skip
    // that.
    cmdUpdate->setEnabled(false);
    cmdUpdate->setMinimumHeight(48);
    lblStep = new QLabel(this);
    lblStep->setAlignment(Qt::AlignCenter);
    auto *stepPanel = new QWidget(this);
    auto *stack = new QStackedLayout(stepPanel);
    // StackAll keeps both widgets visible in one cell, the button drawn over the label. When flash
    // hides the button, the step label beneath shows through and the layout does not change size.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(cmdUpdate);
    stack->addWidget(lblStep);
    stack->setCurrentWidget(cmdUpdate);

    picProgress = new QProgressBar(this);
    picProgress->setTextVisible(false);
    picProgress->setStyleSheet(QStringLiteral("QProgressBar { background: palette(light); border: 1px solid gray; }"
                                              "QProgressBar::chunk { background: rgb(0, 192, 192); }"));
    // The bar is shown only while a file is verified, encoded or flashed, and each of those paths
    // hides it again.
    picProgress->hide();
    lblFWInfo = new QLabel(this);
    lblFWInfo->setAlignment(Qt::AlignCenter);
    lblFWInfo->setWordWrap(true);
    // Starts in the dark red colour, which stays until a version has been read.
    setInfo(QStringLiteral("Please select a COM port and click Download FW Version"), false);
    auto *warning = new QLabel(QStringLiteral("Updating the firmware erases most of the unit's settings. Download the "
                                              "unit's configuration first: you will need to upload it again afterwards."),
                               this);
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("color: #b00000"));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(imgLogo, 0, 0, 1, 3);
    grid->addWidget(warning, 1, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Serial COM Port"), this), 2, 0);
    grid->addWidget(cmbPort, 2, 1);
    grid->addWidget(cmdRefresh, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Korvo Access Password"), this), 3, 0);
    grid->addWidget(PasswordTextBox, 3, 1);
    grid->addWidget(cmdConnect, 3, 2);
    grid->addWidget(stepPanel, 4, 0, 1, 3);
    grid->addWidget(picProgress, 5, 0, 1, 3);
    grid->addWidget(lblFWInfo, 6, 0, 1, 3);
    grid->addWidget(cmdClose, 7, 2);
    // SetFixedSize pins the window to its layout's size hint, so it follows the controls as
    // captions change and the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdRefresh, &QPushButton::clicked, this, &frmFWUpdater::fillPorts);
    connect(cmdConnect, &QPushButton::clicked, this, &frmFWUpdater::DownloadFWVersion);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmFWUpdater::BigButton);
    connect(cmdClose, &QPushButton::clicked, this, &frmFWUpdater::closeWindow);
    // During a flash the session's signals drive the display: step texts go to the label behind
    // the big button, and every info text is shown in the cyan colour.
    connect(m_session, &FirmwareSession::stepChanged, lblStep, &QLabel::setText);
    connect(m_session, &FirmwareSession::infoChanged, this, [this](const QString &text) { setInfo(text, true); });
    connect(m_session, &FirmwareSession::progressChanged, this, [this](int done, int total) {
        // std::max keeps the range from collapsing to 0..0, which Qt draws as a busy indicator: a
        // report of 0 done out of 0 gives an empty bar over 0..1 instead.
        picProgress->setRange(0, std::max(total, 1));
        picProgress->setValue(done);
        picProgress->show();
    });
}

frmFWUpdater::~frmFWUpdater() = default;

// ok picks cyan, otherwise dark red. The colour is set on the palette's WindowText role, the role
// a QLabel draws its text with.
void frmFWUpdater::setInfo(const QString &text, bool ok)
{
    QPalette palette = lblFWInfo->palette();
    palette.setColor(QPalette::WindowText, ok ? Cyan : DarkRed);
    lblFWInfo->setPalette(palette);
    lblFWInfo->setText(text);
}

// Recovery is switched off each time the window opens, and the password box is refilled from
// WizardSetup::factoryAccessCode for the options file. The window is centred on the parent's
// top-level window before it is shown, and the ports are listed after it is visible.
void frmFWUpdater::openWindow()
{
    m_session->setRecovery(false);
    releaseSite();
    PasswordTextBox->setText(WizardSetup::factoryAccessCode(m_program.optionsFile()));
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    show();
    fillPorts();
}

// Records whether the site was connected before asking it to disconnect, so closeEvent knows
// whether to reconnect it. The loop then polls every 25 ms until the site is neither connected nor
// busy, and gives up quietly after SiteReleaseLimitMs; m_site is a QPointer, so the loop also ends
// if the site object is destroyed meanwhile.
void frmFWUpdater::releaseSite()
{
    if (!m_site)
        return;
    m_siteWasConnected = m_site->IsConnected();
    m_site->Disconnect();
    QElapsedTimer waited;
    waited.start();
    while (m_site && (m_site->IsConnected() || m_site->IsBusy()) && waited.elapsed() <= SiteReleaseLimitMs)
        modWait::Wait(25);
}

// m_scanning makes DownloadFWVersion return at once while the list is rebuilt. The label chosen
// before is selected again if it is still listed; otherwise the first port, or none (-1) when the
// list is empty.
void frmFWUpdater::fillPorts()
{
    m_scanning = true;
    const QString chosen = cmbPort->currentText();
    cmbPort->clear();
    cmbPort->addItems(PortList(m_program).labels());
    const int again = cmbPort->findText(chosen);
    cmbPort->setCurrentIndex(again >= 0 ? again : (cmbPort->count() > 0 ? 0 : -1));
    m_scanning = false;
}

// Maps the chosen label back to a port number through a new PortList; flash takes 0 as no port
// chosen.
int frmFWUpdater::selectedPort() const
{
    return PortList(m_program).choose(cmbPort->currentText());
}

// Returns at once during a port scan or a flash. The port and password are handed to the session
// before it reads the version; a non-empty answer, or recovery mode without one, enables the big
// button.
void frmFWUpdater::DownloadFWVersion()
{
    if (m_scanning || m_flashing)
        return;
    HourGlass busy;
    m_session->link().setPortNum(qint16(selectedPort()));
    m_session->setPassword(PasswordTextBox->text());
    setInfo(QStringLiteral("Downloading Firmware Version. Please wait..."), false);
    const QByteArray version = m_session->DownloadFirmware();
    if (!version.isEmpty() || m_session->recovery()) {
        // Every 'k' is removed and only the first two dot-separated parts are kept: for example
        // 'k1.15.3' becomes '1.15'. In recovery mode the version is shown as Ignored.
        setInfo(QStringLiteral("Current Unit Firmware Version: ")
                    + (m_session->recovery() ? QStringLiteral("Ignored")
                                             : QString::fromLatin1(version).remove(QLatin1Char('k')).section(QLatin1Char('.'), 0, 1)),
                true);
        cmdUpdate->setEnabled(true);
    } else {
        setInfo(QStringLiteral("Current Unit Firmware Version: N/A"), false);
        cmdUpdate->setEnabled(false);
    }
}

void frmFWUpdater::showLoadedCaption()
{
    cmdUpdate->setText(QStringLiteral("Press here to upgrade the firmware to v") + m_firmware.versionText());
}

// One button with two roles: with no firmware loaded it browses for a KFF file and verifies it,
// and once one is loaded it starts the flash. While the file is verified the button is disabled
// and the loader's fraction from 0 to 1 drives the bar as 0 to 100. On success the path is kept
// for FirmwareUpdate and focus moves to the password box.
void frmFWUpdater::BigButton()
{
    if (m_firmware.loaded()) {
        flash();
        return;
    }
    cmdUpdate->setEnabled(false);
    const FileDialogKind kind = FileDialogKind::forOpen(FileDialogKind::Firmware, m_program);
    const QString chosen = m_program.dialogs().openFileName(
        {kind.title, kind.filter, kind.fileName, kind.defaultExtension, kind.filterIndex, kind.folder});
    if (!chosen.isEmpty()) {
        cmdUpdate->setText(QStringLiteral("Verifying KFF file..."));
        picProgress->setRange(0, 100);
        picProgress->show();
        const bool loaded = m_firmware.LoadKFFFile(chosen, FirmwareFile::VersionQuestion::Ask,
                                                   [this](double done) { picProgress->setValue(int(done * 100)); });
        if (loaded) {
            m_firmwarePath = chosen;
            showLoadedCaption();
            PasswordTextBox->setFocus();
            PasswordTextBox->selectAll();
        } else {
            cmdUpdate->setText(BrowseCaption);
        }
    }
    // Reached after a cancelled dialog too, so the button and Close are always enabled again here.
    cmdUpdate->setEnabled(true);
    cmdClose->setEnabled(true);
    picProgress->hide();
}

// The password and the port are checked before the unit is touched; either failure shows a message
// and does nothing else.
void frmFWUpdater::flash()
{
    if (PasswordTextBox->text().isEmpty()) {
        m_program.dialogs().message(QStringLiteral("Password is required to communicate with the hardware."),
                                    QString::fromLatin1(Program::Title), Dialogs::Icon::Information);
        return;
    }
    const int port = selectedPort();
    if (port == 0) {
        m_program.dialogs().message(QStringLiteral("Please select a COM port from the list."),
                                    QString::fromLatin1(Program::Title), Dialogs::Icon::Information);
        return;
    }
    m_session->setPassword(PasswordTextBox->text());
    // The update lives on this stack frame, so its connection to reported ends with it when flash
    // returns.
    FirmwareUpdate update(m_program, *m_session, m_firmware, m_firmwarePath);
    connect(&update, &FirmwareUpdate::reported, this, [this](const QString &, const QString &, const QString &text) {
        m_program.PrintMsg(QStringLiteral("FWUpdater"), text);
        setInfo(text, true);
    });
    FirmwareUpdate::Options options;
    options.site = m_site;
    const SiteRecord *record = m_site ? &m_site->record() : nullptr;
    // The configuration travels over the site's own line, so only a unit on that line can keep it.
    const bool sitesPort = record && m_site->connectionType() == Site::ConnSerial && record->Ser.PortNum == port;
    // Keeping the configuration is only offered (Ask), never forced; on any other port it is not
    // kept.
    options.keepConfig = sitesPort ? FirmwareUpdate::KeepConfig::Ask : FirmwareUpdate::KeepConfig::No;
    options.securityKey = m_securityKey;

    // m_flashing makes DownloadFWVersion and closeWindow return early and closeEvent refuse.
    // Hiding the big button shows the step label behind it, and the port list and Close stay
    // disabled until run returns.
    m_flashing = true;
    cmdUpdate->hide();
    cmbPort->setEnabled(false);
    cmdClose->setEnabled(false);
    lblStep->clear();
    const bool flashed = update.run(port, options);
    // The user may have minimised or covered the window during a long run, so it is restored and
    // brought forward before the result and the question appear.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    if (flashed)
        setInfo(QStringLiteral("Current Firmware Version: v") + m_firmware.versionText(), true);
    // The question follows a failed flash as well, so the user can try the same unit or another
    // one without reopening the window.
    const bool another = m_program.dialogs().question(QStringLiteral("Would you like to flash another unit with v")
                                                          + m_firmware.versionText() + QStringLiteral(" firmware?"),
                                                      QString::fromLatin1(Program::Title));
    // m_flashing must be cleared before closeWindow below, which refuses while it is set.
    m_flashing = false;
    cmdUpdate->show();
    showLoadedCaption();
    cmbPort->setEnabled(true);
    cmdUpdate->setEnabled(true);
    cmdClose->setEnabled(true);
    picProgress->hide();
    lblStep->clear();
    if (!another)
        closeWindow();
}

// Asks for a HEX file, then for a version as 'XX.YY', confirms the parsed numbers, asks where to
// save the KFF file and encodes it. Cancelling the file dialogs or the version prompt returns with
// nothing changed; rejecting the numbers shows a message and stops.
void frmFWUpdater::Encode()
{
    Dialogs &dialogs = m_program.dialogs();
    const QString hex = dialogs.openFileName({QStringLiteral("Select HEX Firmware file "),
                                              QStringLiteral("HEX Firmware Files (*.HEX)|*.HEX|All Files (*.*)|*.*"),
                                              QString(), QStringLiteral("hex"), 1, QString()});
    if (hex.isEmpty())
        return;
    const std::optional<QString> answer = dialogs.askText(
        QStringLiteral("Type in version number in the following matter 'XX.YY' where XX is major version, ")
            + QStringLiteral("YY is minor version.  Example: '1.15' (no quotes)"),
        QStringLiteral("What FW version is this?"), QStringLiteral("XX.YY"));
    if (!answer || answer->isEmpty())
        return;
    // section splits at the first dot: '1.15' gives '1' and '15', while '2' gives '2' and an empty
    // minor, which becomes 0.
    const QString first = answer->section(QLatin1Char('.'), 0, 0);
    const QString second = answer->section(QLatin1Char('.'), 1, 1);
    // The numeric value of each part: its leading digits, 0 without any.
    auto value = [](const QString &part) {
        // Leading spaces are skipped and at most six digits kept, so the value stays well within
        // int: ' 7a' gives 7, 'x3' gives 0, '1234567' gives 123456.
        static const QRegularExpression digits(QStringLiteral("^\\s*(\\d+)"));
        const QRegularExpressionMatch m = digits.match(part);
        return m.hasMatch() ? m.captured(1).left(6).toInt() : 0;
    };
    const int major = value(first);
    const int minor = value(second);
    if (!dialogs.question(QStringLiteral("Verify major and minor are correctly identified:") + CrLf + CrLf
                              + QStringLiteral("Major: ") + QString::number(major) + CrLf + QStringLiteral("Minor: ")
                              + QString::number(minor),
                          QStringLiteral("Is this correct?"))) {
        dialogs.message(QStringLiteral("HEX load terminated."), QString::fromLatin1(Program::Title),
                        Dialogs::Icon::Critical);
        return;
    }
    // The suggested file name uses the text as typed, not the parsed numbers: '1.15' suggests
    // 'Firmware v1_15'.
    const FileDialogKind kind = FileDialogKind::forSave(FileDialogKind::Firmware,
                                                        QStringLiteral("Firmware v") + first + QLatin1Char('_') + second,
                                                        m_program);
    const QString target = dialogs.saveFileName(
        {kind.title, kind.filter, kind.fileName, kind.defaultExtension, kind.filterIndex, kind.folder});
    if (target.isEmpty())
        return;
    cmdUpdate->setEnabled(false);
    cmdUpdate->setText(QStringLiteral("Encoding..."));
    picProgress->setRange(0, 100);
    picProgress->show();
    QString error;
    const bool encoded = FirmwareFile::encode(m_program, hex, target, major, minor, error,
                                              [this](double done) { picProgress->setValue(int(done * 100)); });
    picProgress->hide();
    cmdUpdate->setEnabled(true);
    // The big button gets back the caption it showed before encoding: the loaded firmware's
    // upgrade text or the browse prompt.
    if (m_firmware.loaded())
        showLoadedCaption();
    else
        cmdUpdate->setText(BrowseCaption);
    if (encoded)
        dialogs.message(QStringLiteral("Encoding finished."), QString::fromLatin1(Program::Title),
                        Dialogs::Icon::Information);
    else
        dialogs.message(error, QString::fromLatin1(Program::Title), Dialogs::Icon::Critical);
}

// Only a left press on the logo with at least one of Shift, Ctrl or Alt opens Encode, and that
// press is consumed; every other event passes on.
bool frmFWUpdater::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == imgLogo && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton
            && (press->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            Encode();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// m_closing marks the close as coming from here, the only case closeEvent accepts. close() runs
// closeEvent before it returns, and the flag is cleared afterwards whether or not the window
// closed.
bool frmFWUpdater::closeWindow()
{
    if (m_flashing)
        return false;
    m_closing = true;
    const bool closed = close();
    m_closing = false;
    return closed;
}

void frmFWUpdater::closeEvent(QCloseEvent *event)
{
    // The window's own close box is refused: it closes through Close or the last question.
    if (!m_closing || m_flashing) {
        event->ignore();
        return;
    }
    // Closing ends recovery, forgets the loaded file so the next opening starts by browsing, and
    // drops the session's link before the site takes the line back.
    m_session->setRecovery(false);
    m_firmware.clear();
    m_session->link().vqcDisconnect();
    event->accept();
    // The site had its line taken for the update; it gets it back once the window has gone.
    if (m_site && m_siteWasConnected) {
        // The reconnect is queued to the event loop so it runs after the close has finished. Qt
        // drops the call if its context object, the site, is destroyed first, and the captured
        // QPointer is checked again; a site that is already connected is left alone.
        QTimer::singleShot(0, m_site, [site = m_site] {
            if (site && !site->IsConnected())
                site->Connect();
        });
    }
}
