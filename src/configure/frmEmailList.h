#pragma once

#include "EmailTimeWindow.h"
#include "MasterEmailList.h"

#include <QWidget>
#include <array>

class ListCellEditor;
class Program;
class Site;
class SMTPMailer;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableWidget;

// "Master Email List": the 50 addresses of a site that alarm e-mails can go to, each with a
// name and a time window. Edits stay in the window until "Save Emails"; closing saves them.
class frmEmailList : public QWidget
{
    Q_OBJECT
public:
    enum Column { MemColumn, EmailColumn, NameColumn, TimeColumn };

    // `mailer` sends the test e-mail; without one the test is not offered.
    frmEmailList(Program &program, Site &site, SMTPMailer *mailer, QWidget *parent = nullptr);

    const Site &site() const { return m_site; }
    // Shows the window, restored if it was minimised, in front.
    void bringUp();

    QTableWidget &list() const { return *lstEmails; }
    // The right-click menu for the current selection ("Clear" and the test e-mail).
    QMenu &popupMenu();

    // "Save Emails".
    void saveEmails();
    // The test e-mail to the address of `row`.
    void sendTestEmail(int row);

signals:
    // The master list went into the site's record.
    void listStored(int siteIndex);
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();
    void showRow(int r);
    void cellClicked(int row, int column);
    // Takes what the open cell editor holds; false when it refused it (the editor stays open).
    bool storeCellEditor();
    void openTimeEditor(int row);
    void timeChoiceChanged();
    void timeDone();
    void clearSelected();
    void showSmsFrame();
    void saveSms();
    void changed();
    QString title() const;

    Program &m_program;
    Site &m_site;
    SMTPMailer *m_mailer;
    MasterEmailList m_list;
    int m_timeRow = -1;

    QTableWidget *lstEmails;
    ListCellEditor *txtCell;
    QFrame *picTime;
    QRadioButton *optAlways, *optSpecified, *optNever;
    std::array<QLineEdit *, 4> m_timeBoxes{}; // from hour, from minute, to hour, to minute
    QPushButton *cmdTimeDone;
    QMenu *m_popup;
    QGroupBox *fraSMS;
    QLineEdit *txtSMSPhone;
    QComboBox *cmbSMSCarrier;
    QLabel *lblCustomSMS;
    QLineEdit *txtCustomSMS;
    QPushButton *cmdSendSMS, *cmdEmailsUpdate, *cmdClose;
};
