#pragma once

#include "SoundTable.h"
#include "VoiceTransfer.h"
#include "frmVCRecord.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

class Program;
class QAction;
class QAudioOutput;
class QCheckBox;
class QFileSystemModel;
class QListWidget;
class QListWidgetItem;
class QMediaPlayer;
class QTableWidget;
class QTreeView;
class Site;

// "Voice Control": a site's 163 voice words, the audio files of each, their upload to the unit
// and their playback on it or here. The rules live in SoundTable and VoiceTransfer.
class frmVoiceCtrl : public QMainWindow, private VoiceTransferHost
{
    Q_OBJECT
public:
    // disconnectSite: what the sites window does when the line goes during a run.
    frmVoiceCtrl(Program &program, Site &site, std::function<void()> disconnectSite = {}, QWidget *parent = nullptr);
    ~frmVoiceCtrl() override;

    // LoadSNDDefFile: an empty path asks for a file. False when nothing was loaded.
    bool loadDefinitions(const QString &path);
    // SaveSNDDefFile.
    bool saveDefinitions(bool saveAs);
    // AddSoundFileToList at a cell of the table; the window's drops and double clicks land here.
    bool addSoundFile(int row, int column, const QString &path);
    // The folder the folder tree shows.
    void showFolder(const QString &folder);
    QString currentFolder() const { return m_folder; }

    void recordSelected();
    void playSelected();
    void previewSelected();
    void assignDefaultFileNames();
    void replaceFolderName();

    const SoundTable &table() const { return m_table; }
    VoiceTransfer &transfer() { return m_transfer; }
    frmVCRecord *progressWindow() const { return m_progress; }

    QTableWidget *grdSounds = nullptr;
    QTreeView *dirTree = nullptr;
    QListWidget *fileList = nullptr;
    QCheckBox *chkRecordAll = nullptr;
    QAction *mnuOpen = nullptr;
    QAction *mnuSave = nullptr;
    QAction *mnuSaveAs = nullptr;
    QAction *mnuRecord = nullptr;
    QAction *mnuPlay = nullptr;
    QAction *mnuPreview = nullptr;
    QAction *mnuAssignDefaults = nullptr;
    QAction *mnuReplaceFolder = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void refreshTable();
    void setChanged(bool changed);
    QList<int> selectedRows() const;
    void playNextPreview();

    // VoiceTransferHost
    void setActionsEnabled(bool enabled) override;
    void showProgress(bool shown) override;
    void wordStarted(int word, int soundCount, const QString &label) override;
    void setProgress(int percent) override;
    void markRow(int row, RowMark mark) override;
    void siteLost() override;

    Program &m_program;
    Site &m_site;
    std::function<void()> m_disconnectSite;
    SoundTable m_table;
    VoiceTransfer m_transfer;
    QString m_folder;
    QFileSystemModel *m_folders = nullptr;
    QPointer<frmVCRecord> m_progress;
    QList<QAction *> m_actions;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    QStringList m_previewQueue;
};
