/*
 * A dialog that edits one site's computer and telephone access codes in the site's EEPROM image,
 * through the AccessCodes helpers. Choosing a kind refills the entry list, then calls entryChosen,
 * which loads the stored code into both boxes and sets the menu actions. Each edit of either box
 * goes through boxesEdited, which decides whether Save Only is offered. Save Only writes straight
 * to the image. Upload and Save hands the code to an AccessCodeUpload and reloads when its
 * finished signal arrives. m_allowed, set once from the user's level, and m_uploading gate the
 * enabling decisions.
 */
#include "frmAccessCodes.h"

#include "AccessCodeUpload.h"
#include "Dialogs.h"
#include "EEPromImage.h"
#include "Program.h"
#include "Site.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString title()
{
    return QString::fromLatin1(Program::Title);
}

// The code boxes show one "*" for every character typed, whatever the platform's style shows.
class StarPasswordStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Returning the character itself for this hint makes each Password-mode box using this
        // style echo "*".
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

frmAccessCodes::frmAccessCodes(Program &program, Site &site, QWidget *parent)
    : QDialog(parent), m_program(program), m_site(site), m_userLevel(site.accessLevel())
{
    setWindowTitle(QStringLiteral("Korvo Access Codes"));
    // Kept above other windows while it is open, so the codes are not lost behind the editor.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

    auto *kindFrame = new QGroupBox(QStringLiteral("Change Codes For:"), this);
    m_optType[0] = new QRadioButton(QStringLiteral("Computer Access "), kindFrame);
    m_optType[0]->setObjectName(QStringLiteral("optType0"));
    m_optType[0]->setToolTip(QStringLiteral("Defiine access codes for serial communication"));
    m_optType[1] = new QRadioButton(QStringLiteral("Telephone Access"), kindFrame);
    m_optType[1]->setObjectName(QStringLiteral("optType1"));
    m_optType[1]->setToolTip(QStringLiteral("Define access codes for phone communication"));
    auto *kindLayout = new QVBoxLayout(kindFrame);
    kindLayout->addWidget(m_optType[0]);
    kindLayout->addWidget(m_optType[1]);

    m_lstAccessType = new QListWidget(this);
    m_lstAccessType->setObjectName(QStringLiteral("lstAccessType"));
    m_lstAccessType->setToolTip(QStringLiteral("Select user type"));

    auto *codeFrame = new QGroupBox(QStringLiteral("New Code:"), this);
    // Both boxes share one style object. Qt's setStyle does not take ownership, so parenting the
    // style to the dialog ties its lifetime to the dialog.
    auto *stars = new StarPasswordStyle;
    stars->setParent(this);
    for (int i = 0; i < 2; ++i) {
        m_txtPWs[size_t(i)] = new QLineEdit(codeFrame);
        m_txtPWs[size_t(i)]->setObjectName(QStringLiteral("txtPWs%1").arg(i + 1));
        m_txtPWs[size_t(i)]->setEchoMode(QLineEdit::Password);
        m_txtPWs[size_t(i)]->setStyle(stars);
        // Lets eventFilter see the boxes' focus events.
        m_txtPWs[size_t(i)]->installEventFilter(this);
        // A keystroke in either box re-evaluates Save Only and the level box.
        connect(m_txtPWs[size_t(i)], &QLineEdit::textChanged, this, &frmAccessCodes::boxesEdited);
    }
    m_txtPWs[0]->setToolTip(QStringLiteral("Enter password"));
    m_txtPWs[1]->setToolTip(QStringLiteral("Confirm password"));
    m_cmbPWAL = new QComboBox(codeFrame);
    m_cmbPWAL->setObjectName(QStringLiteral("cmbPWAL"));
    m_cmbPWAL->setToolTip(QStringLiteral("Access level of the user"));
    auto *codeLayout = new QGridLayout(codeFrame);
    codeLayout->addWidget(m_txtPWs[0], 0, 0, 1, 2);
    codeLayout->addWidget(new QLabel(QStringLiteral("Confirm New Code:"), codeFrame), 1, 0, 1, 2);
    codeLayout->addWidget(m_txtPWs[1], 2, 0, 1, 2);
    codeLayout->addWidget(m_cmbPWAL, 3, 0, 1, 2);
    codeLayout->setRowStretch(4, 1);

    m_cmdSaveUpload = new QPushButton(QStringLiteral("Save/Upload"), this);
    m_cmdSaveUpload->setObjectName(QStringLiteral("cmdSaveUpload"));
    m_cmdSaveUpload->setToolTip(QStringLiteral("Upload passwords to the device"));
    m_mnuSave = new QMenu(this);
    // Kept as members so each action can be enabled on its own.
    m_mnuSaveOnly = m_mnuSave->addAction(QStringLiteral("Save Only"), this, &frmAccessCodes::SavePasswords);
    m_mnuUpload = m_mnuSave->addAction(QStringLiteral("Upload and Save"), this, &frmAccessCodes::UploadPasswords);
    // The button only pops the menu up below itself; saving happens only through the menu's
    // actions.
    connect(m_cmdSaveUpload, &QPushButton::clicked, this,
            [this] { m_mnuSave->popup(m_cmdSaveUpload->mapToGlobal(QPoint(0, m_cmdSaveUpload->height()))); });
    m_cmdClose = new QPushButton(QStringLiteral("Close"), this);
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::close);

    auto *layout = new QGridLayout(this);
    layout->addWidget(kindFrame, 0, 0);
    layout->addWidget(m_lstAccessType, 1, 0, 2, 1);
    layout->addWidget(codeFrame, 0, 1, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdSaveUpload);
    buttons->addWidget(m_cmdClose);
    layout->addLayout(buttons, 2, 1);

    // toggled fires for the button turning on and for the one turning off. Only the checked one
    // acts, so a switch runs selectKind once.
    connect(m_optType[0], &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            selectKind(AccessCodes::Kind::Computer);
    });
    connect(m_optType[1], &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            selectKind(AccessCodes::Kind::Telephone);
    });
    connect(m_lstAccessType, &QListWidget::currentRowChanged, this, &frmAccessCodes::entryChosen);

    // Filled before any kind is selected, so entryChosen can set an index. It starts at the master
    // telephone level.
    m_cmbPWAL->addItems(AccessCodes::telephoneLevels());
    m_cmbPWAL->setCurrentIndex(AccessCodes::MasterTelephoneLevel);
    // Telephone codes are offered only where AccessCodes says the hardware id supports them.
    // Computer is checked first.
    m_optType[1]->setEnabled(AccessCodes::available(AccessCodes::Kind::Telephone, site.GetHWID()));
    m_optType[0]->setChecked(true);
    selectKind(AccessCodes::Kind::Computer);
    // Without a Master code that one is asked for first.
    const bool masterEmpty = AccessCodes::masterComputerCodeEmpty(m_site.data().eeprom);
    // The count test keeps the row inside the list. A user whose list is too short for the Master
    // row gets row 0, even when the Master code is empty.
    selectEntry(masterEmpty && m_lstAccessType->count() > AccessCodes::MasterComputerIndex
                    ? AccessCodes::MasterComputerIndex
                    : 0);

    // A non-administrator gets the dialog with every editing control disabled and m_allowed false,
    // which entryChosen and boxesEdited also respect. Close stays usable.
    if (!AccessLevels::isAdministrator(m_userLevel)) {
        m_program.dialogs().message(QStringLiteral("Invalid user access level.  Please contact an admin."), title(),
                                    Dialogs::Icon::Critical);
        m_allowed = false;
        for (QWidget *w : std::initializer_list<QWidget *>{m_optType[0], m_optType[1], m_lstAccessType, m_txtPWs[0],
                                                           m_txtPWs[1], m_cmbPWAL, m_cmdSaveUpload})
            w->setEnabled(false);
    }
    adjustSize();
    // Comes after adjustSize, so rect() is already the final size when the dialog is centred on
    // its screen.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

bool frmAccessCodes::masterEntrySelected() const
{
    const QListWidgetItem *item = m_lstAccessType->currentItem();
    // Recognised by the item's caption prefix, not by its row.
    return item && item->text().startsWith(QLatin1String("Master"));
}

int frmAccessCodes::level() const
{
    return m_cmbPWAL->currentIndex();
}

void frmAccessCodes::selectKind(AccessCodes::Kind kind)
{
    m_kind = kind;
    // When called from outside, checking the button re-enters selectKind through its toggled
    // handler. When called from that handler, the button is already checked, so nothing re-enters.
    if (!m_optType[size_t(kind)]->isChecked())
        m_optType[size_t(kind)]->setChecked(true);
    // Blocks the list's signals until the method returns, so clearing and refilling do not call
    // entryChosen for passing rows. entryChosen is called once at the end.
    const QSignalBlocker block(m_lstAccessType);
    m_lstAccessType->clear();
    for (QLineEdit *box : m_txtPWs) {
        box->clear();
        box->setMaxLength(AccessCodes::maxLength(kind));
    }
    const QStringList entries = AccessCodes::entries(kind, m_userLevel);
    m_lstAccessType->addItems(entries);
    m_cmbPWAL->setVisible(kind == AccessCodes::Kind::Telephone);
    // The Master entry, the last one, is offered only to a Super Administrator and then chosen.
    int entry = 0;
    // With a master index N, a list of N+1 or more entries selects its last row; a shorter list
    // selects row 0.
    if (entries.size()
        > (kind == AccessCodes::Kind::Computer ? AccessCodes::MasterComputerIndex : AccessCodes::MasterTelephoneIndex))
        entry = int(entries.size()) - 1;
    m_lstAccessType->setCurrentRow(entry);
    entryChosen();
}

void frmAccessCodes::selectEntry(int index)
{
    m_lstAccessType->setCurrentRow(index);
}

void frmAccessCodes::entryChosen()
{
    const int index = m_lstAccessType->currentRow();
    // An empty list returns here and leaves the boxes as they are.
    if (index < 0)
        return;
    const AccessCodes::StoredCode stored = AccessCodes::stored(m_site.data().eeprom, m_kind, index);
    // A negative stored level leaves the level box untouched.
    if (m_kind == AccessCodes::Kind::Telephone && stored.level >= 0) {
        const bool master = masterEntrySelected();
        // The Master entry always shows the master level and cannot change it. Other levels are
        // clamped to 0..4, so an out-of-range image value still indexes the box.
        m_cmbPWAL->setCurrentIndex(master ? AccessCodes::MasterTelephoneLevel : std::clamp(stored.level, 0, 4));
        m_cmbPWAL->setEnabled(!master && m_allowed);
    }
    // Both boxes get the same text, so they start out equal.
    for (QLineEdit *box : m_txtPWs)
        box->setText(stored.code);
    m_txtPWs[0]->setFocus();
    // Whether uploading is offered depends on the kind, the row and the stored code, as
    // AccessCodes::canUpload decides.
    m_mnuUpload->setEnabled(m_allowed && AccessCodes::canUpload(m_kind, index, stored.code));
    boxesEdited();
}

void frmAccessCodes::boxesEdited()
{
    // Save Only is never enabled while an upload runs or for a user who is not allowed. Otherwise
    // AccessCodes::canSave judges the two texts.
    const bool canSave = m_allowed && !m_uploading && AccessCodes::canSave(m_txtPWs[0]->text(), m_txtPWs[1]->text());
    m_mnuSaveOnly->setEnabled(canSave);
    if (m_kind == AccessCodes::Kind::Telephone)
        m_cmbPWAL->setEnabled(canSave && !masterEntrySelected());
}

bool frmAccessCodes::eventFilter(QObject *watched, QEvent *event)
{
    // A box that takes the focus selects its whole text, so a new code replaces the old one.
    if (event->type() == QEvent::FocusIn) {
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    // The event is not consumed, so the box still handles its own focus.
    return QDialog::eventFilter(watched, event);
}

void frmAccessCodes::setBoxesLocked(bool locked)
{
    // Read-only, not disabled, so the code stays visible while it is locked.
    for (QLineEdit *box : m_txtPWs)
        box->setReadOnly(locked);
}

void frmAccessCodes::SavePasswords()
{
    const int index = m_lstAccessType->currentRow();
    const QString code = m_txtPWs[0]->text();
    // An empty code or no selected row saves nothing and leaves the actions as they are.
    if (code.isEmpty() || index < 0)
        return;
    bool masterWasEmpty = false;
    // On a mismatch, a message is shown and nothing is stored, but Save Only is still disabled
    // below.
    if (code != m_txtPWs[1]->text()) {
        m_program.dialogs().message(QStringLiteral("Password do not match."), title(), Dialogs::Icon::Critical);
    } else {
        EEPromImage &image = m_site.data().eeprom;
        // Only a Computer save notes whether the Master code was empty beforehand. That note
        // decides whether the dialog closes afterwards.
        if (m_kind == AccessCodes::Kind::Computer)
            masterWasEmpty = AccessCodes::masterComputerCodeEmpty(image);
        AccessCodes::store(image, m_kind, index, code,
                           masterEntrySelected() ? AccessCodes::MasterTelephoneLevel : level());
        emit passwordsSaved();
    }
    // Disabled after either outcome, so the same text is not saved twice. The next edit re-enables
    // it through boxesEdited.
    m_mnuSaveOnly->setEnabled(false);
    setBoxesLocked(false);
    if (masterWasEmpty)
        accept();
}

void frmAccessCodes::UploadPasswords()
{
    const QString code = m_txtPWs[0]->text();
    const int index = m_lstAccessType->currentRow();
    // A second upload is ignored while one is still running.
    if (index < 0 || m_uploading)
        return;
    // Unlike SavePasswords, this does not reject an empty code here.
    if (code != m_txtPWs[1]->text()) {
        m_program.dialogs().message(QStringLiteral("Passwords do not match."), title(), Dialogs::Icon::Information);
        return;
    }
    if (!m_site.IsConnected()) {
        m_program.dialogs().message(QStringLiteral("Password(s) not uploaded and not saved.\r\nUnit not responding"),
                                    title(), Dialogs::Icon::Exclamation);
        return;
    }
    const int hardwareId = m_site.GetHWID();
    const auto record = m_kind == AccessCodes::Kind::Telephone
        ? AccessCodes::UploadDTMFPW(m_program.dialogs(), hardwareId, code, index, level())
        : AccessCodes::UploadSerialPW(m_program.dialogs(), hardwareId, code, index);
    // An empty record ends the upload here, with no message from this method.
    if (!record)
        return;
    // Computed before the upload, so it reflects the image as it was before the new code.
    const bool closeAfter = m_kind == AccessCodes::Kind::Computer
        && AccessCodes::masterComputerCodeEmpty(m_site.data().eeprom);
    AccessCodeUpload *upload = AccessCodeUpload::start(m_program, m_site, m_kind, index, code, level(), *record);
    // When start() gives nothing, no state changes. Otherwise the boxes stay locked until the
    // finished signal arrives.
    if (!upload)
        return;
    m_uploading = true;
    setBoxesLocked(true);
    m_mnuSaveOnly->setEnabled(false);
    connect(upload, &AccessCodeUpload::finished, this,
            [this, closeAfter](bool stored) { uploadEnded(stored, closeAfter); });
}

void frmAccessCodes::uploadEnded(bool stored, bool closeAfter)
{
    m_uploading = false;
    setBoxesLocked(false);
    m_mnuSaveOnly->setEnabled(false);
    // On failure, the enabling is recomputed from the boxes' current text.
    if (!stored) {
        boxesEdited();
        return;
    }
    // On success, the row is reloaded from the image, which now holds the code. entryChosen
    // re-evaluates Save Only, so it is disabled again after it.
    entryChosen();
    m_mnuSaveOnly->setEnabled(false);
    emit passwordsSaved();
    if (closeAfter)
        accept();
}

void frmAccessCodes::reject()
{
    // Every way out (Close, the window's close button, Escape) passes here.
    const auto decision = AccessCodes::closeDecision(m_site.data().eeprom, m_mnuSaveOnly->isEnabled(),
                                                     m_program.dialogs());
    if (decision == AccessCodes::CloseDecision::Stay)
        return;
    if (decision == AccessCodes::CloseDecision::SaveThenClose)
        SavePasswords();
    // Skips rejecting a dialog that SavePasswords has already closed.
    if (isVisible())
        QDialog::reject();
}
