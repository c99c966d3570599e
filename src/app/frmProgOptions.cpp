/*
 * Builds the program options dialog and moves its choices between the widgets and two
 * collaborators: ProgramOptions reads and applies the check boxes and day counts, and
 * ProgramOptionsHost holds the start-up workspace option and path and refreshes the sites. The
 * constructor lays out the groups and then fills every widget from one read of both, so the dialog
 * shows the values current when it is built. Browse and Done both apply the check boxes and day
 * counts at once and refresh all sites. Only Done stores the start option, and it stores the
 * workspace path only when the third option is selected.
 */
#include "frmProgOptions.h"

#include "AuditStore.h"
#include "HistoryRetention.h"
#include "ProgramOptionsHost.h"
#include "WindowPlacement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Makes a check box parented to the dialog, so Qt deletes it with the dialog; the three texts are
// taken as Latin-1.
QCheckBox *checkBox(const char *name, const char *caption, const char *tip, QWidget *parent)
{
    auto *box = new QCheckBox(QLatin1String(caption), parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(QLatin1String(tip));
    return box;
}

// Indexed by start option. Entries 0, 1 and 2 match the radio group's button ids, and entry 2 is
// the choice that names a fixed workspace and enables Browse.
const char *const StartOptionCaptions[] = {"Load new workspace", "Load most recent workspace",
                                           "Load the following workspace:"};
// Same order as the captions. Both arrays need at least as many entries as m_optWSOpt holds (3),
// because the constructor indexes them up to that size.
const char *const StartOptionTips[] = {"Select this to load a new workspace when KorvoController starts",
                                       "Select this to load last used workspace when KorvoController starts",
                                       "Select this to load a defined workspace when KorvoController starts"};

} // namespace

// Every widget is created in the initialiser list, so the member pointers are set before the body
// runs. The window flags give a fixed-size dialog with only a title and a close button.
frmProgOptions::frmProgOptions(ProgramOptions &options, ProgramOptionsHost &host, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_options(options), m_host(host),
      m_chkStartOnLogin(checkBox("chkStartOnLogin", "Start when I log in",
                                "Check here to start KorvoController on this program folder whenever you log in to "
                                "the desktop (an entry in your autostart folder)",
                                this)),
      m_chkAutoLogin(checkBox("chkAutoLogin", "Auto Login last user", "Check here to auto login last user", this)),
      m_chkLCDFont(checkBox("chkLCDFont", "Use LCD font", "Switch to LCD-like font", this)),
      m_historyDays(new QSpinBox(this)), m_auditDays(new QSpinBox(this)), m_txtWSOpt(new QLineEdit(this)),
      m_cmdBrowse(new QPushButton(QStringLiteral("Browse"), this)),
      m_cmdDone(new QPushButton(QStringLiteral("Done"), this))
{
    setObjectName(QStringLiteral("frmProgOptions"));
    setWindowTitle(QStringLiteral("KorvoController Options"));
    setFont(QFont(QStringLiteral("Arial"), 9));
    m_txtWSOpt->setObjectName(QStringLiteral("txtWSOpt"));
    m_txtWSOpt->setReadOnly(true);
    // The path can change only through Browse and never by typing.
    m_txtWSOpt->setEnabled(false);
    // Room for a workspace's path under the home folder, and so for the window's title.
    m_txtWSOpt->setMinimumWidth(m_txtWSOpt->fontMetrics().averageCharWidth() * 48);
    m_cmdBrowse->setObjectName(QStringLiteral("cmdWSOpt0"));
    m_cmdDone->setObjectName(QStringLiteral("cmdWSOpt1"));

    auto *startUp = new QGroupBox(QStringLiteral("Start up"), this);
    auto *startUpColumn = new QVBoxLayout(startUp);
    startUpColumn->addWidget(m_chkStartOnLogin);
    startUpColumn->addWidget(m_chkAutoLogin);

    auto *workspace = new QGroupBox(QStringLiteral("Workspace:"), this);
    auto *workspaceColumn = new QVBoxLayout(workspace);
    // The group only reports clicks. Each button's id equals its index in m_optWSOpt and in the
    // caption arrays, so chooseStartOption receives that index directly.
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < int(m_optWSOpt.size()); ++i) {
        auto *option = new QRadioButton(QLatin1String(StartOptionCaptions[i]), workspace);
        option->setObjectName(QStringLiteral("optWSOpt%1").arg(i));
        option->setToolTip(QLatin1String(StartOptionTips[i]));
        group->addButton(option, i);
        workspaceColumn->addWidget(option);
        m_optWSOpt[size_t(i)] = option;
    }
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_txtWSOpt, 1);
    pathRow->addWidget(m_cmdBrowse);
    workspaceColumn->addLayout(pathRow);

    auto *visuals = new QGroupBox(QStringLiteral("Visuals"), this);
    auto *visualsColumn = new QVBoxLayout(visuals);
    visualsColumn->addWidget(m_chkLCDFont);

    auto *history = new QGroupBox(QStringLiteral("Readings history"), this);
    auto *historyRow = new QHBoxLayout(history);
    m_historyDays->setObjectName(QStringLiteral("historyDays"));
    // The spin box shows 0 as "all", meaning every reading is kept; HistoryRetention sets the
    // upper bound.
    m_historyDays->setRange(0, HistoryRetention::MaxDays);
    m_historyDays->setSpecialValueText(QStringLiteral("all"));
    m_historyDays->setToolTip(QStringLiteral("How many days of readings the trends can show; 0 keeps them all"));
    historyRow->addWidget(new QLabel(QStringLiteral("Keep readings for"), history));
    historyRow->addWidget(m_historyDays);
    historyRow->addWidget(new QLabel(QStringLiteral("days"), history));
    historyRow->addStretch(1);
    auto *audit = new QGroupBox(QStringLiteral("Audit trail"), this);
    auto *auditRow = new QHBoxLayout(audit);
    m_auditDays->setObjectName(QStringLiteral("auditDays"));
    // The same 0-means-all rule applies here, with AuditStore setting the upper bound.
    m_auditDays->setRange(0, AuditStore::MaxDays);
    m_auditDays->setSpecialValueText(QStringLiteral("all"));
    m_auditDays->setToolTip(
        QStringLiteral("How many days of operator actions the audit trail keeps; 0 keeps them all"));
    auditRow->addWidget(new QLabel(QStringLiteral("Keep records for"), audit));
    auditRow->addWidget(m_auditDays);
    auditRow->addWidget(new QLabel(QStringLiteral("days"), audit));
    auditRow->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdDone);
    auto *column = new QVBoxLayout(this);
    column->addWidget(startUp);
    column->addWidget(workspace);
    column->addWidget(visuals);
    column->addWidget(history);
    column->addWidget(audit);
    column->addLayout(buttons);
    // The dialog takes its size from the layout's size hint and cannot be resized; the
    // 48-character path box sets most of its width.
    column->setSizeConstraint(QLayout::SetFixedSize);

    // Every widget is filled from this one read; nothing is written back until Browse or Done.
    const ProgramOptions::Choices choices = m_options.read();
    m_chkStartOnLogin->setChecked(choices.startWithSystem);
    m_chkAutoLogin->setChecked(choices.autoLoginLastUser);
    m_chkLCDFont->setChecked(choices.lcdFont);
    m_historyDays->setValue(choices.historyDays);
    m_auditDays->setValue(choices.auditDays);
    // A stored option out of range is clamped to 0..2 rather than indexing past the array. For
    // example, 5 selects the third button and -1 selects the first.
    m_startOption = qBound(0, m_host.KWSOption(), int(m_optWSOpt.size()) - 1);
    m_optWSOpt[size_t(m_startOption)]->setChecked(true);
    // Browse is usable only for option 2; chooseStartOption keeps this in step with later clicks.
    m_cmdBrowse->setEnabled(m_startOption == 2);
    // The path starts from the host's WSOCurKWSFile. If Done is pressed with option 2 and Browse
    // was never used, this starting path becomes the stored one.
    m_workingPath = m_host.WSOCurKWSFile();
    m_txtWSOpt->setText(m_workingPath);

    // idClicked fires only on user clicks, not on the setChecked call above, which is why
    // m_startOption was set directly first.
    connect(group, &QButtonGroup::idClicked, this, &frmProgOptions::chooseStartOption);
    connect(m_cmdBrowse, &QPushButton::clicked, this, &frmProgOptions::browse);
    connect(m_cmdDone, &QPushButton::clicked, this, &frmProgOptions::finish);
}

void frmProgOptions::showEvent(QShowEvent *event)
{
    // The dialog is recentred every time it is shown, before the base class handles the event.
    WindowPlacement::centreOnScreen(*this);
    QDialog::showEvent(event);
}

void frmProgOptions::chooseStartOption(int index)
{
    // Only the choice is recorded here. It reaches the host only through Done, so closing the
    // dialog any other way leaves the stored option unchanged.
    m_startOption = index;
    m_cmdBrowse->setEnabled(index == 2);
}

void frmProgOptions::applyChoices()
{
    // The brace list must follow the field order of Choices: start with system, auto login, LCD
    // font, history days, audit days.
    m_options.apply({m_chkStartOnLogin->isChecked(), m_chkAutoLogin->isChecked(), m_chkLCDFont->isChecked(),
                     m_historyDays->value(), m_auditDays->value()});
    // Every site is refreshed after each apply, from both Browse and Done.
    m_host.refreshAllSites();
}

void frmProgOptions::browse()
{
    // The check boxes and days are applied before the file chooser opens, so they stay stored even
    // if the dialog is later closed without Done.
    applyChoices();
    const QString chosen = m_host.chooseWorkspaceFile();
    // An empty answer, such as a cancelled chooser, keeps the previous path.
    if (chosen.isEmpty())
        return;
    m_workingPath = chosen;
    m_txtWSOpt->setText(chosen);
}

void frmProgOptions::finish()
{
    applyChoices();
    m_host.setKWSOption(m_startOption);
    // With option 0 or 1, a path picked through Browse is discarded.
    if (m_startOption == 2)
        m_host.setWSODefKWSFile(m_workingPath);
    accept();
}
