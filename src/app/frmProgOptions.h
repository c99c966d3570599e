/*
 * Declares the options dialog whose constructor fills its widgets from ProgramOptions and
 * ProgramOptionsHost and whose Done button writes them back. The accessors hand out child widgets
 * that the dialog owns and deletes.
 */
#pragma once

#include "ProgramOptions.h"

#include <QDialog>
#include <array>

class ProgramOptionsHost;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "KorvoController Options": starting with the system, the automatic login, the workspace
// opened at start and the display font. Everything is read afresh when the window opens.
class frmProgOptions : public QDialog
{
    Q_OBJECT
public:
    frmProgOptions(ProgramOptions &options, ProgramOptionsHost &host, QWidget *parent = nullptr);

    QCheckBox *startOnLoginBox() const { return m_chkStartOnLogin; }
    QCheckBox *autoLoginBox() const { return m_chkAutoLogin; }
    QCheckBox *lcdFontBox() const { return m_chkLCDFont; }
    QSpinBox *historyDaysBox() const { return m_historyDays; }
    QSpinBox *auditDaysBox() const { return m_auditDays; }
    // index must be 0 to 2; at() throws std::out_of_range for any other value.
    QRadioButton *startOptionButton(int index) const { return m_optWSOpt.at(size_t(index)); }
    QLineEdit *workspaceBox() const { return m_txtWSOpt; }
    QPushButton *browseButton() const { return m_cmdBrowse; }
    QPushButton *doneButton() const { return m_cmdDone; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void chooseStartOption(int index);
    void applyChoices();
    void browse();
    void finish();

    ProgramOptions &m_options;
    ProgramOptionsHost &m_host;
    // The index of the checked start-up button, from 0 to 2; 2 is the option that stores
    // m_workingPath.
    int m_startOption = 0;
    // The path shown in the workspace box. Done stores it only with option 2.
    QString m_workingPath;
    QCheckBox *m_chkStartOnLogin;
    QCheckBox *m_chkAutoLogin;
    QCheckBox *m_chkLCDFont;
    QSpinBox *m_historyDays;
    QSpinBox *m_auditDays;
    std::array<QRadioButton *, 3> m_optWSOpt{};
    QLineEdit *m_txtWSOpt;
    QPushButton *m_cmdBrowse;
    QPushButton *m_cmdDone;
};
