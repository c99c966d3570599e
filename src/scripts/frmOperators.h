#pragma once

#include "OperatorCallBuilder.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class Dialogs;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QToolButton;

// "Available Operators": a palette of operator buttons and a builder of complete calls that
// insert into a script or a virtual meter's formula.
class frmOperators : public QWidget
{
    Q_OBJECT
public:
    explicit frmOperators(Dialogs &dialogs, QWidget *parent = nullptr);
    ~frmOperators() override;

    // target must be a QLineEdit or a QTextEdit; anything else is refused (false). Fills the
    // lists for the purpose, enables the buttons that make sense for it and shows the window.
    bool InitControls(QWidget *target, korvo::OperatorsPurpose purpose, const QStringList &siteNames);

    // Replaces the target's selection and places the caret; the target gets the focus.
    void insert(const korvo::Insertion &insertion);

    std::vector<QPushButton *> cmdOperator;
    QListWidget *lstObjects = nullptr;
    QListWidget *lstMembers = nullptr;
    QListWidget *lstChannels = nullptr;
    QLabel *lblDot = nullptr;
    QLabel *lblOpen = nullptr;
    QLabel *lblClose = nullptr;
    QToolButton *picCheck = nullptr;
    // The parameter forms, one page per kind, with their Inject and Cancel.
    QFrame *fraWizard = nullptr;
    QStackedWidget *wizardPages = nullptr;
    QListWidget *lstColours = nullptr;
    QComboBox *cmbDatePart = nullptr;
    QLineEdit *txtDate = nullptr;
    QLineEdit *txtEmail[5] = {};
    QPushButton *cmdInject = nullptr;
    QPushButton *cmdCancel = nullptr;

    // The "insert" picture: builds the chosen call, or opens its form.
    void insertCall();
    void inject();

signals:
    void textInserted();

private:
    void buildWindow();
    void placeButtons();
    void objectChosen();
    void memberChosen();
    int channel() const;

    Dialogs &m_dialogs;
    std::unique_ptr<korvo::OperatorCallBuilder> m_builder;
    QPointer<QLineEdit> m_lineTarget;
    QPointer<QTextEdit> m_textTarget;
    QWidget *m_buttonArea = nullptr;
    korvo::OperatorCallBuilder::Wizard m_wizard = korvo::OperatorCallBuilder::Wizard::None;
};
