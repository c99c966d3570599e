#pragma once

#include "EventGrid.h"
#include "EventTransfer.h"
#include "EventTransferHost.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class Program;
class Site;
class QAction;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class frmEventSub;

// "Event Scheduler": one site's 128 events as two grids side by side, edited in place, stored
// into the site's records and moved to and from the unit's event area.
class frmEvents : public QWidget, public EventTransferHost
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> saveWorkspace;             // "&Save Workspace"
        std::function<void()> disconnectSite;            // the sites window's Disconnect
        std::function<void(int remaining, int total)> showProgress;
    };

    enum EventColumn { ColNumber, ColType, ColDuration, ColPeriod, ColDate };
    enum ActionColumn { ColActionNumber, ColSequence };

    frmEvents(Program &program, Site &site, Actions actions, QWidget *parent = nullptr);
    ~frmEvents() override;

    Site &site() const { return m_site; }
    EventTransfer &transfer() { return m_transfer; }

    // Records to grids, and grids to records (then the workspace is saved); false when the user
    // may not, or a row holds what the unit cannot carry (that record is left as it was).
    void LoadEventsData();
    bool SaveEverything();
    void takeSnapshot() { m_transfer.takeSnapshot(); }

    // One row of the grids as plain values, and back into the grids.
    EventRow row(int index) const;
    void setRow(int index, const EventRow &row);

    // Cell editing as a click starts it: the event grid's editors, the action cell box.
    void editEventCell(int index, int column);
    void editActionCell(int index);
    // Ends the action cell box: with commit, the typed text is checked and formatted.
    bool ProcessCell(bool commit);
    // Ctrl+W in the cell box.
    void openWizard();
    void clearSelectedEvents();
    void clearSelectedActions();

    void Download();
    bool UploadEvents(EventTransfer::Upload kind);
    // The "Upload" button: the menu, Factory Defaults only with Shift and Ctrl on a Korvo.
    void showUploadMenu(bool withFactoryDefaults);
    void ImportEvents();
    void ExportEvents();

    QTreeWidget *lstEvents = nullptr;
    QTreeWidget *lstActionsEN = nullptr;
    QLabel *lblInfo = nullptr;
    QComboBox *cmbEventType = nullptr;
    QFrame *fraCount = nullptr;
    QLineEdit *txtValue = nullptr;
    QComboBox *cmbRepUnit = nullptr;
    QPushButton *cmdUpdateCount = nullptr;
    QFrame *fraDate = nullptr;
    QCalendarWidget *calDate = nullptr;
    QLineEdit *txtTime[2] = {};
    QCheckBox *chkRepeat = nullptr;
    QPushButton *cmdDateOK = nullptr;
    QLineEdit *txtCell = nullptr;
    QPushButton *cmdDownload = nullptr;
    QPushButton *cmdUpload = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdClose = nullptr;
    QMenu *mnuUpload = nullptr;
    QAction *mnuUploadAll = nullptr;
    QAction *mnuUploadChanges = nullptr;
    QAction *mnuUploadFactory = nullptr;
    QAction *mnuImport = nullptr;
    QAction *mnuExport = nullptr;
    frmEventSub *eventSub = nullptr;

    // EventTransferHost
    void fieldsEnabled(bool enable, bool hourglass) override;
    bool saveEverything() override { return SaveEverything(); }
    void loadEventsData() override { LoadEventsData(); }
    bool disconnectSite() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildWindow();
    void buildEditors();
    QRect cellRect(QTreeWidget *grid, int index, int column) const;
    bool mayChange();
    void typeChosen();
    void updateCount();
    void acceptDate();
    void timeEdited(int box);
    void cellClicked();
    void stepChosen(const QString &stepText, int column, int row);
    void hideEditors();
    // Ends an event-grid editor and gives the keyboard back to the grid.
    void closeEditor(QWidget *editor);
    void focusCellBox();
    void setSequence(int index, const QString &text);
    void mirrorSelection(QTreeWidget *from, QTreeWidget *to);
    void uploadPressed();

    Program &m_program;
    Site &m_site;
    Actions m_actions;
    EventTransfer m_transfer;
    int m_editRow = -1;        // the row an event-grid editor works on
    int m_cellRow = -1;        // the row of the open action cell box
    QString m_rememberedStep;  // the step selected in the cell box by a click
    bool m_mirroring = false;
};
