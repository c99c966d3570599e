/*
 * A site's voice-control window: it edits a table tying each voice word to a label and a row of
 * sound files, and uploads, plays or previews the selected rows. A folder tree picks a folder
 * whose .wav and .mp3 files fill a list, and files reach cells by double-click or by a drop taken
 * by an event filter on the grid's viewport. Each edit goes through m_table, after which
 * refreshTable redraws the grid and setChanged enables Save. Record and Play pass the selected
 * rows to m_transfer, whose host is this window, so its hooks lock the actions, drive the progress
 * dialog and mark rows.
 */
#include "frmVoiceCtrl.h"

#include "Dialogs.h"
#include "Program.h"
#include "Site.h"
#include "SiteRecord.h"
#include "frmVCRecord.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeySequence>
#include <QListWidget>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Pipe-separated description and pattern pairs, handed unchanged to the open and save file
// requests.
const QString FileFilter = QStringLiteral("Korvo Sound Files (*.VSF)|*.vsf|All Files (*.*)|*.*");

// The file list hands its files to the table as local file addresses, as a file manager does.
class SoundFileList : public QListWidget
{
public:
    using QListWidget::QListWidget;

protected:
    // Each item keeps its full path under Qt::UserRole, so a drag from the list carries real file
    // URLs that the grid's drop handler accepts; the drag takes ownership of the returned object.
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override
    {
        auto *mime = new QMimeData;
        QList<QUrl> urls;
        for (const QListWidgetItem *item : items)
            urls << QUrl::fromLocalFile(item->data(Qt::UserRole).toString());
        mime->setUrls(urls);
        return mime;
    }
};

} // namespace

// m_transfer gets this window as its host, so the transfer's progress, row and lost-site hooks
// land in this class's overrides below.
frmVoiceCtrl::frmVoiceCtrl(Program &program, Site &site, std::function<void()> disconnectSite, QWidget *parent)
    : QMainWindow(parent),
      m_program(program),
      m_site(site),
      m_disconnectSite(std::move(disconnectSite)),
      m_transfer(program, site, this)
{
    // The widgets must exist first, because loading a file calls showFolder and refreshTable, and
    // those use the tree, the file list and the grid.
    buildWindow();
    // The site's last sound data file comes back; a site without one starts with an empty table
    // (File > Open finds one), and one that went missing is named.
    const QString last = site.record().LastSNDDefinitionsFile;
    // QFileInfo::exists is false for an empty path, so a site with no file falls through to the
    // next test and gets no message.
    if (QFileInfo::exists(last))
        loadDefinitions(last);
    else if (!last.isEmpty())
        m_program.dialogs().message(QStringLiteral("The sound data file \"%1\" of this site is not there any more. "
                                                   "Open another with File > Open, or start a new table here.")
                                        .arg(last),
                                    QStringLiteral("Voice Control"), Dialogs::Icon::Information);
    // If no loaded file moved the view to a folder, the list starts in the home folder.
    if (m_folder.isEmpty())
        showFolder(QDir::homePath());
    // The grid is drawn even when nothing was loaded, and Save starts disabled; these paths
    // skipped loadDefinitions' own refresh.
    refreshTable();
    setChanged(false);
}

frmVoiceCtrl::~frmVoiceCtrl()
{
    // Ends any running upload or play while the widgets that its host hooks touch still exist.
    m_transfer.cancel();
}

void frmVoiceCtrl::buildWindow()
{
    setWindowTitle(QStringLiteral("Voice Control"));
    resize(900, 560);

    auto *actions = menuBar()->addMenu(QStringLiteral("&Actions"));
    auto *repair = menuBar()->addMenu(QStringLiteral("Repair Functions"));
    const auto icon = [this](QStyle::StandardPixmap p) { return style()->standardIcon(p); };
    mnuOpen = actions->addAction(icon(QStyle::SP_DialogOpenButton), QStringLiteral("&Open..."),
                                 [this] { loadDefinitions(QString()); });
    mnuSave = actions->addAction(icon(QStyle::SP_DialogSaveButton), QStringLiteral("&Save"), [this] { saveDefinitions(false); });
    mnuOpen->setShortcuts(QKeySequence::Open);
    mnuSave->setShortcuts(QKeySequence::Save);
    mnuSaveAs = actions->addAction(QStringLiteral("Save &As..."), [this] { saveDefinitions(true); });
    actions->addSeparator();
    mnuRecord = actions->addAction(icon(QStyle::SP_ArrowUp), QStringLiteral("&Record"), this, &frmVoiceCtrl::recordSelected);
    mnuPlay = actions->addAction(icon(QStyle::SP_MediaPlay), QStringLiteral("&Play"), this, &frmVoiceCtrl::playSelected);
    mnuPreview = actions->addAction(icon(QStyle::SP_MediaVolume), QStringLiteral("Preview"), this,
                                    &frmVoiceCtrl::previewSelected);
    mnuAssignDefaults = repair->addAction(QStringLiteral("Assign default file names"), this,
                                          &frmVoiceCtrl::assignDefaultFileNames);
    mnuReplaceFolder = repair->addAction(QStringLiteral("Replace folder name with current folder"), this,
                                         &frmVoiceCtrl::replaceFolderName);

    QToolBar *tools = addToolBar(QStringLiteral("Voice"));
    tools->setMovable(false);
    tools->addAction(mnuOpen);
    tools->addAction(mnuSave);
    tools->addSeparator();
    tools->addAction(mnuRecord);
    tools->addAction(mnuPlay);
    // The toolbar's preview is a separate action with its own text, so it is listed in m_actions
    // beside mnuPreview and is locked as well.
    auto *preview = tools->addAction(mnuPreview->icon(), QStringLiteral("Preview sound sequence"), this,
                                     &frmVoiceCtrl::previewSelected);
    // These are the actions locked during a run; Save is left out because its state follows
    // setChanged alone.
    m_actions = {mnuOpen, mnuSaveAs, mnuRecord, mnuPlay, mnuPreview, preview, mnuAssignDefaults, mnuReplaceFolder};

    auto *split = new QSplitter(this);
    auto *left = new QSplitter(Qt::Vertical, split);
    m_folders = new QFileSystemModel(this);
    // The tree lists folders only; a folder's sound files are shown by showFolder in the list
    // below it.
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folders->setRootPath(QStringLiteral("/"));
    dirTree = new QTreeView(left);
    dirTree->setModel(m_folders);
    for (int c = 1; c < m_folders->columnCount(); ++c)
        dirTree->hideColumn(c);
    dirTree->setHeaderHidden(true);
    connect(dirTree, &QTreeView::clicked, this, [this](const QModelIndex &i) { showFolder(m_folders->filePath(i)); });
    fileList = new SoundFileList(left);
    fileList->setDragEnabled(true);
    fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Double-clicking a file puts it in the current row at the last sound column, which is
    // FirstSoundColumn plus soundColumns() minus one; with no current row nothing happens.
    connect(fileList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        const int row = grdSounds->currentRow();
        if (row >= 0)
            addSoundFile(row, SoundTable::FirstSoundColumn + m_table.soundColumns() - 1,
                         item->data(Qt::UserRole).toString());
    });

    auto *right = new QWidget(split);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    grdSounds = new QTableWidget(right);
    grdSounds->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSounds->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdSounds->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSounds->verticalHeader()->hide();
    grdSounds->verticalHeader()->setDefaultSectionSize(20);
    // Item views get drag events on their viewport, so drops are enabled there and filtered by
    // eventFilter instead of subclassing the table.
    grdSounds->setAcceptDrops(true);
    grdSounds->viewport()->setAcceptDrops(true);
    grdSounds->viewport()->installEventFilter(this);
    rightLayout->addWidget(grdSounds);
    chkRecordAll = new QCheckBox(QStringLiteral("Record entire grid"), right);
    rightLayout->addWidget(chkRecordAll);
    split->setStretchFactor(1, 3);
    split->setSizes({260, 640});
    setCentralWidget(split);
    statusBar()->showMessage(m_site.siteLabel());
}

bool frmVoiceCtrl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != grdSounds->viewport())
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto *drag = static_cast<QDropEvent *>(event);
        if (drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        // The cell under the cursor receives every local file in the drop, in drop order; URLs
        // that are not local are skipped.
        const QModelIndex at = grdSounds->indexAt(drop->position().toPoint());
        if (at.isValid()) {
            for (const QUrl &url : drop->mimeData()->urls()) {
                if (url.isLocalFile())
                    addSoundFile(at.row(), at.column(), url.toLocalFile());
            }
            drop->acceptProposedAction();
        }
        // The event is consumed even when the drop misses every cell, so the table's own drop
        // handling never runs.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmVoiceCtrl::closeEvent(QCloseEvent *event)
{
    // Stops a running transfer and the preview before closing; when the owner has set
    // WA_DeleteOnClose, the window is then deleted.
    m_transfer.cancel();
    if (m_player)
        m_player->stop();
    QMainWindow::closeEvent(event);
}

void frmVoiceCtrl::refreshTable()
{
    QStringList headers{QStringLiteral("Word #"), QStringLiteral("Sound Label")};
    for (int c = 1; c <= m_table.soundColumns(); ++c)
        headers << QString::number(c);
    grdSounds->setColumnCount(int(headers.size()));
    grdSounds->setHorizontalHeaderLabels(headers);
    grdSounds->setRowCount(m_table.rowCount());
    for (int r = 0; r < m_table.rowCount(); ++r) {
        const SoundTable::Row &row = m_table.row(r);
        QStringList cells{QString::number(r), row.label};
        for (const QString &s : row.sounds)
            cells << SoundTable::fileName(s);
        for (int c = 0; c < cells.size(); ++c) {
            QTableWidgetItem *item = grdSounds->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                grdSounds->setItem(r, c, item);
            }
            item->setText(cells[c]);
            // Sound cells show only the file name but keep the full stored path in their tooltip;
            // the fixed columns get no tooltip.
            item->setToolTip(c >= SoundTable::FirstSoundColumn ? row.sounds[c - SoundTable::FirstSoundColumn] : QString());
        }
    }
    grdSounds->setColumnWidth(SoundTable::WordColumn, 60);
    grdSounds->setColumnWidth(SoundTable::LabelColumn, 140);
}

void frmVoiceCtrl::setChanged(bool changed)
{
    mnuSave->setEnabled(changed);
}

bool frmVoiceCtrl::loadDefinitions(const QString &path)
{
    QString file = path;
    if (path.isEmpty()) {
        Dialogs::FileRequest request;
        request.title = QStringLiteral("Open Sound Data File");
        request.filter = FileFilter;
        request.folder = m_folder.isEmpty() ? QDir::homePath() : m_folder;
        file = m_program.dialogs().openFileName(request);
        if (file.isEmpty())
            return false;
    }
    QString error;
    const auto definitions = SoundDefinitionFile::read(file, &error);
    // A file that fails to read leaves the table and the stored path as they were, and the
    // reader's error is shown.
    if (!definitions) {
        m_program.dialogs().message(error, QStringLiteral("Voice Control"), Dialogs::Icon::Exclamation);
        return false;
    }
    // The path is stored in the site's record, which the constructor reads back the next time this
    // site's window opens.
    m_site.record().LastSNDDefinitionsFile = file;
    m_table.populate(*definitions);
    if (!definitions->lastDir.isEmpty() && QFileInfo(definitions->lastDir).isDir())
        showFolder(definitions->lastDir);
    refreshTable();
    setChanged(false);
    return true;
}

bool frmVoiceCtrl::saveDefinitions(bool saveAs)
{
    QString path = m_site.record().LastSNDDefinitionsFile;
    // Save reuses the stored path; Save As, or a table never saved, asks for a path, and
    // cancelling returns false.
    if (path.isEmpty() || saveAs) {
        Dialogs::FileRequest request;
        request.title = QStringLiteral("Save Sound Data File As");
        request.filter = FileFilter;
        request.fileName = QStringLiteral("New Sound Definition File.vsf");
        request.defaultExtension = QStringLiteral("vsf");
        request.folder = m_folder;
        path = m_program.dialogs().saveFileName(request);
        if (path.isEmpty())
            return false;
    }
    QString error;
    // The current folder is handed along with the table when the file contents are built.
    if (!SoundDefinitionFile::write(path, m_table.definitions(m_folder), &error)) {
        m_program.dialogs().message(error, QStringLiteral("Voice Control"), Dialogs::Icon::Exclamation);
        return false;
    }
    // The stored path changes only after a successful write, so a failed Save As keeps the old
    // file as the site's file.
    m_site.record().LastSNDDefinitionsFile = path;
    setChanged(false);
    return true;
}

bool frmVoiceCtrl::addSoundFile(int row, int column, const QString &path)
{
    // When the table refuses the file, the grid is not redrawn and Save stays as it was.
    if (!m_table.addSoundFile(row, column, path))
        return false;
    refreshTable();
    setChanged(true);
    return true;
}

void frmVoiceCtrl::showFolder(const QString &folder)
{
    m_folder = QDir::cleanPath(folder);
    const QModelIndex index = m_folders->index(m_folder);
    // If the model cannot find the folder, the tree is left as it is, but the file list below is
    // still rebuilt.
    if (index.isValid()) {
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            dirTree->expand(up);
        dirTree->setCurrentIndex(index);
        dirTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    }
    fileList->clear();
    const QFileInfoList files = QDir(m_folder).entryInfoList({QStringLiteral("*.wav"), QStringLiteral("*.mp3")},
                                                            QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &f : files) {
        auto *item = new QListWidgetItem(f.fileName(), fileList);
        // The full path stored under Qt::UserRole is what drags, double-clicks and the
        // default-name repair read back.
        item->setData(Qt::UserRole, f.absoluteFilePath());
    }
}

QList<int> frmVoiceCtrl::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &i : grdSounds->selectionModel()->selectedRows())
        rows << i.row();
    // Sorting makes a run go in word order, whatever order the rows were clicked in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void frmVoiceCtrl::recordSelected()
{
    // The check box is one-shot: it selects every row, then clears itself before this run starts.
    if (chkRecordAll->isChecked()) {
        grdSounds->selectAll();
        chkRecordAll->setChecked(false);
    }
    std::vector<VoiceTransfer::Word> words;
    for (int r : selectedRows())
        words.push_back({r, m_table.row(r).label, m_table.soundsOf(r)});
    // The result is ignored because a run that does not start reports its own reason.
    m_transfer.record(words);
}

void frmVoiceCtrl::playSelected()
{
    std::vector<int> words;
    for (int r : selectedRows())
        words.push_back(r);
    m_transfer.play(words);
}

void frmVoiceCtrl::previewSelected()
{
    const QList<int> rows = selectedRows();
    // Only one row can be previewed at a time; with no selection nothing happens and no message is
    // shown.
    if (rows.size() > 1) {
        m_program.dialogs().message(
            QStringLiteral("Unable to preview.  Multiple items selected.  Please select only one item for preview."),
            QStringLiteral("Voice Control"), Dialogs::Icon::Exclamation);
        return;
    }
    if (rows.isEmpty())
        return;
    // The row's sounds play one after the other; an empty cell ends the sequence.
    m_previewQueue.clear();
    for (const QString &s : m_table.row(rows[0]).sounds) {
        if (s.isEmpty())
            break;
        m_previewQueue << s;
    }
    if (QMediaDevices::audioOutputs().isEmpty())
        return;
    // The player and its output are made once and kept; when a file reaches its end or fails to
    // load, the next queued file starts.
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_output = new QAudioOutput(this);
        m_player->setAudioOutput(m_output);
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia)
                playNextPreview();
        });
    }
    m_player->stop();
    playNextPreview();
}

void frmVoiceCtrl::playNextPreview()
{
    while (!m_previewQueue.isEmpty()) {
        const QString next = m_previewQueue.takeFirst();
        if (!QFileInfo::exists(next))
            continue;
        m_player->setSource(QUrl::fromLocalFile(next));
        m_player->play();
        return;
    }
}

void frmVoiceCtrl::assignDefaultFileNames()
{
    if (!m_program.dialogs().question(
            QStringLiteral("Warning: Current list will be destroyed, some audio locations will need to be reassigned."),
            QStringLiteral("Voice Control")))
        return;
    QStringList files;
    // Every file in the current folder's list goes to the table by full path, whether it is
    // selected or not.
    for (int i = 0; i < fileList->count(); ++i)
        files << fileList->item(i)->data(Qt::UserRole).toString();
    m_table.assignDefaultFileNames(files);
    refreshTable();
    setChanged(true);
    m_program.dialogs().message(QStringLiteral("Finished."), QStringLiteral("Voice Control"), Dialogs::Icon::Information);
}

void frmVoiceCtrl::replaceFolderName()
{
    m_table.replaceFolder(m_folder);
    refreshTable();
    setChanged(true);
    m_program.dialogs().message(QStringLiteral("Finished."), QStringLiteral("Voice Control"), Dialogs::Icon::Information);
}

void frmVoiceCtrl::setActionsEnabled(bool enabled)
{
    for (QAction *a : m_actions)
        a->setEnabled(enabled);
}

void frmVoiceCtrl::showProgress(bool shown)
{
    // Closing uses deleteLater so the dialog outlives any signal it is still emitting, such as the
    // Cancel Upload click that is wired to the transfer.
    if (!shown) {
        if (m_progress)
            m_progress->deleteLater();
        m_progress = nullptr;
        return;
    }
    // The dialog is made once per showing, and its cancel request goes straight to
    // m_transfer.cancel.
    if (!m_progress) {
        m_progress = new frmVCRecord(this);
        connect(m_progress, &frmVCRecord::cancelRequested, &m_transfer, &VoiceTransfer::cancel);
    }
    m_progress->show();
}

void frmVoiceCtrl::wordStarted(int word, int soundCount, const QString &label)
{
    if (m_progress)
        m_progress->showWord(word, soundCount, label);
}

void frmVoiceCtrl::setProgress(int percent)
{
    if (m_progress)
        m_progress->setProgress(percent);
}

void frmVoiceCtrl::markRow(int row, RowMark mark)
{
    QTableWidgetItem *item = grdSounds->item(row, SoundTable::WordColumn);
    if (!item)
        return;
    switch (mark) {
    case RowMark::None:
        item->setIcon(QIcon());
        break;
    case RowMark::Playing: // "prevcur"
        item->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
        break;
    case RowMark::Played: // "prevdone"
        item->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
        break;
    }
}

void frmVoiceCtrl::siteLost()
{
    // The callback comes from the window's owner; the one VoiceWindows passes disconnects the site
    // only if the site still exists.
    if (m_disconnectSite)
        m_disconnectSite();
}
