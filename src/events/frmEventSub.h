#pragma once

#include "EventSteps.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The action editor: builds one step from lists instead of typed text. It sits beside the
// action cell it works on, borderless and above the scheduler, and hands the step's text back
// through stepChosen.
class frmEventSub : public QWidget
{
    Q_OBJECT
public:
    explicit frmEventSub(QWidget *parent = nullptr);

    // The channel list of alarm-reporting steps: 8 channels for the unit and each chassis.
    void setExpansionCount(int expansions);
    // Shows a step (nothing chosen for an unknown one).
    void showStep(const EventSteps::StepControls &controls);
    // Fills the second list with the relay pair, or with the alarm-reporting pair.
    void PopulateSpcCMB(bool forRelay);
    void SetColRow(int column, int row);
    int column() const { return m_column; }
    int row() const { return m_row; }

    // "Update": the step of the controls, or nothing when they do not make one.
    void update();

    QComboBox *cmbActType = nullptr;
    QComboBox *cmbChanNum = nullptr;
    QComboBox *cmbRaiseLower = nullptr;
    QLineEdit *txtActPause = nullptr;
    QPushButton *cmdUpdate = nullptr;

signals:
    void stepChosen(const QString &stepText, int column, int row);
    // Escape: back to the cell box.
    void cancelled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void typeChosen(int index);
    void fillChannels(int count);
    void pauseEdited();
    void pauseLeft();

    QLabel *m_lblChannel = nullptr;
    QLabel *m_lblSecond = nullptr;
    QLabel *m_lblDuration = nullptr;
    int m_expansions = 0;
    int m_column = 1;
    int m_row = 0;
};
