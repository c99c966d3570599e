#pragma once

#include "MasterPhoneList.h"

#include <QWidget>

class ListCellEditor;
class Program;
class Site;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// "Master Phone List": the 20 numbers a site's unit dials on a critical alarm, with their check
// marks and names. Edits stay in the window until "Update Phones"; closing updates them. The
// numbers reach the unit with the next configuration upload.
class frmPhoneList : public QWidget
{
    Q_OBJECT
public:
    enum Column { MemColumn, PhoneColumn, NameColumn }; // the check mark sits in "Mem #"

    frmPhoneList(Program &program, Site &site, QWidget *parent = nullptr);

    const Site &site() const { return m_site; }
    void bringUp();

    QTableWidget &list() const { return *lstPhones; }
    QMenu &popupMenu() const { return *m_popup; }
    QMenu &pauseMenu() const { return *mnuPause; }

    // "Update Phones"; false, with nothing stored, while the open editor holds a number the
    // unit could not take.
    bool updatePhones();

signals:
    void listStored(int siteIndex);
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fill();
    void showRow(int r);
    void cellClicked(int row, int column);
    void storeCellEditor();
    void closeCellEditor();
    void checkChanged(QTableWidgetItem *item);
    void clearSelected();
    void showPauseMenu();
    void changed();

    Program &m_program;
    Site &m_site;
    MasterPhoneList m_list;
    bool m_filling = false;

    QTableWidget *lstPhones;
    ListCellEditor *txtCell;
    QLabel *lblPauseHint;
    QMenu *m_popup;
    QMenu *mnuPause;
    QPushButton *cmdPhonesUpdate, *cmdClose;
};
