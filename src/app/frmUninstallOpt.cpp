/*
 * Builds the uninstall options window and keeps its check boxes as a view of an UninstallOptions
 * model. Each click is handed to the model, and showOptions then redraws every box from it, so the
 * model alone decides what is checked, grayed or enabled. Proceed deletes the files that match the
 * chosen patterns in the data folder, waits SettleMilliseconds, removes the folder if it is empty
 * and closes the window.
 */
#include "frmUninstallOpt.h"

#include "DataFolderCleanup.h"
#include "Dialogs.h"
#include "Program.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// One caption per kind, in the order of UninstallOptions::Kind; the array's declared size ties the
// count to KindCount.
const char *const kindCaptions[UninstallOptions::KindCount] = {
    "Site files (*.ste, *.kwo)", "Workspace files (*.kws)", "Sound definition files (*.vsf)",
    "Text and log files (*.txt, *.html)", "User accounts (*.kus)"};
} // namespace

frmUninstallOpt::frmUninstallOpt(const QString &dataDirectory, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_dataDirectory(dataDirectory), m_dialogs(dialogs),
      m_chkAll(new QCheckBox(QStringLiteral("Delete ALL user files in the \\Data\\ folder"), this)),
      m_cmdView(new QPushButton(QStringLiteral("View contents of root \\Data\\ folder"), this)),
      m_cmdProceed(new QPushButton(QStringLiteral("Proceed"), this))
{
    setObjectName(QStringLiteral("frmUninstallOpt"));
    setWindowTitle(QStringLiteral("Uninstall ") + Program::versionText());

    auto *column = new QVBoxLayout(this);
    column->addWidget(m_chkAll);
    for (int k = 0; k < UninstallOptions::KindCount; ++k) {
        auto *box = new QCheckBox(QString::fromLatin1(kindCaptions[k]), this);
        box->setObjectName(QStringLiteral("chkKind%1").arg(k));
        const auto kind = UninstallOptions::Kind(k);
        // The kind is captured by value so each box reports its own kind. All boxes are then
        // redrawn from the model rather than keeping the clicked state.
        connect(box, &QCheckBox::clicked, this, [this, kind](bool on) {
            m_options.setKindChecked(kind, on);
            showOptions();
        });
        column->addWidget(box);
        m_kinds[size_t(k)] = box;
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdView);
    buttons->addStretch(1);
    buttons->addWidget(m_cmdProceed);
    column->addLayout(buttons);

    m_chkAll->setObjectName(QStringLiteral("chkAll"));
    m_cmdView->setObjectName(QStringLiteral("cmdView"));
    m_cmdProceed->setObjectName(QStringLiteral("cmdProceed"));
    m_cmdProceed->setDefault(true);

    connect(m_chkAll, &QCheckBox::clicked, this, [this](bool on) {
        m_options.setDeleteAll(on);
        showOptions();
    });
    connect(m_cmdView, &QPushButton::clicked, this, [this] { m_dialogs.openWithDefaultProgram(m_dataDirectory); });
    connect(m_cmdProceed, &QPushButton::clicked, this, &frmUninstallOpt::proceed);
    // The initial state is drawn from the default-constructed model.
    showOptions();
}

void frmUninstallOpt::showOptions()
{
    m_chkAll->setChecked(m_options.deleteAll());
    for (int k = 0; k < UninstallOptions::KindCount; ++k) {
        QCheckBox *box = m_kinds[size_t(k)];
        const UninstallOptions::BoxState state = m_options.state(UninstallOptions::Kind(k));
        // The grayed look is only shown, never chosen by a click.
        box->setTristate(state == UninstallOptions::BoxState::Grayed);
        box->setCheckState(state == UninstallOptions::BoxState::Grayed    ? Qt::PartiallyChecked
                           : state == UninstallOptions::BoxState::Checked ? Qt::Checked
                                                                          : Qt::Unchecked);
        // All kind boxes share the single enabled state given by the model.
        box->setEnabled(m_options.isKindEnabled());
    }
}

void frmUninstallOpt::proceed()
{
    // The window is disabled first, so no further clicks reach the model or start a second
    // deletion while the timer runs.
    setEnabled(false);
    DataFolderCleanup::deleteFiles(m_dataDirectory, m_options.chosenPatterns());
    // The timer is tied to this window; if the window is destroyed first, the folder removal and
    // the close do not run.
    QTimer::singleShot(SettleMilliseconds, this, [this] {
        DataFolderCleanup::removeIfEmpty(m_dataDirectory);
        close();
    });
}
