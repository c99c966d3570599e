/*
 * Builds the operators tool window: a wrapped grid of palette buttons, a row of three lists
 * (object, member, channel) that compose a call, and a hidden frame of parameter forms.
 * InitControls binds the window to one line or text editor and makes an OperatorCallBuilder for
 * the purpose and site names. The list slots and the insert paths all consult that builder and
 * return early while it does not exist. The check picture asks the builder for a call, which goes
 * in at once or opens its form, and Inject later builds it from the form. Every insertion ends in
 * insert(), which emits textInserted.
 */
#include "frmOperators.h"

#include "Dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using korvo::Insertion;
using korvo::OperatorCallBuilder;
using korvo::OperatorPalette;
using korvo::OperatorsPurpose;

namespace {

constexpr int ButtonWidth = 56;
constexpr int ButtonHeight = 25;
constexpr int ButtonGap = 4; // 60 twips
// 7 × 56 + 6 × 4 = 416 pixels: exactly seven buttons and the six gaps between them.
constexpr int ButtonsPerRowWidth = 7 * ButtonWidth + 6 * ButtonGap;

// A bold label four points above the widget's default size, used for the '.', '(' and ')' that
// stand between the lists.
QLabel *mark(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 4);
    label->setFont(font);
    return label;
}

} // namespace

frmOperators::frmOperators(Dialogs &dialogs, QWidget *parent) : QWidget(parent, Qt::Tool), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("frmOperators"));
    setWindowTitle(QStringLiteral("Available Operators"));
    buildWindow();
}

frmOperators::~frmOperators() = default;

void frmOperators::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    m_buttonArea = new QWidget;
    layout->addWidget(m_buttonArea);
    // Each button keeps its palette index i, which picks its insertion when clicked and its
    // enabled state in InitControls; NoFocus keeps a click from moving keyboard focus onto the
    // button.
    for (int i = 0; i < OperatorPalette::count(); ++i) {
        auto *button = new QPushButton(OperatorPalette::text(i), m_buttonArea);
        button->setToolTip(OperatorPalette::toolTip(i));
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, i] { insert(OperatorPalette::insertion(i)); });
        cmdOperator.push_back(button);
    }
    placeButtons();

    auto *builder = new QHBoxLayout;
    lstObjects = new QListWidget;
    lstMembers = new QListWidget;
    lstChannels = new QListWidget;
    lstChannels->addItems(OperatorCallBuilder::channels());
    lstChannels->setMaximumWidth(70);
    lblDot = mark(QStringLiteral("."));
    lblOpen = mark(QStringLiteral("("));
    lblClose = mark(QStringLiteral(")"));
    picCheck = new QToolButton;
    picCheck->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    picCheck->setToolTip(QStringLiteral("Insert"));
    picCheck->setAutoRaise(false);
    builder->addWidget(lstObjects, 3);
    builder->addWidget(lblDot);
    builder->addWidget(lstMembers, 5);
    builder->addWidget(lblOpen);
    builder->addWidget(lstChannels, 1);
    builder->addWidget(lblClose);
    builder->addWidget(picCheck);
    layout->addLayout(builder);
    connect(lstObjects, &QListWidget::currentRowChanged, this, &frmOperators::objectChosen);
    connect(lstMembers, &QListWidget::currentRowChanged, this, &frmOperators::memberChosen);
    connect(picCheck, &QToolButton::clicked, this, &frmOperators::insertCall);

    fraWizard = new QFrame;
    fraWizard->setFrameShape(QFrame::StyledPanel);
    auto *wizardLayout = new QVBoxLayout(fraWizard);
    // Page order matters: insertCall shows index 0 for colours, 1 for date parts and 2 for e-mail.
    wizardPages = new QStackedWidget;
    wizardLayout->addWidget(wizardPages);

    auto *colourPage = new QWidget;
    auto *colourForm = new QFormLayout(colourPage);
    lstColours = new QListWidget;
    lstColours->addItems(OperatorCallBuilder::colourChoices());
    lstColours->setCurrentRow(0);
    colourForm->addRow(QStringLiteral("Select color:"), lstColours);
    wizardPages->addWidget(colourPage);

    auto *datePage = new QWidget;
    auto *dateForm = new QFormLayout(datePage);
    cmbDatePart = new QComboBox;
    cmbDatePart->addItems(OperatorCallBuilder::datePartChoices());
    txtDate = new QLineEdit(QStringLiteral("NOW"));
    dateForm->addRow(QStringLiteral("Extract:"), cmbDatePart);
    dateForm->addRow(QStringLiteral("From:"), txtDate);
    wizardPages->addWidget(datePage);

    auto *emailPage = new QWidget;
    auto *emailForm = new QFormLayout(emailPage);
    const QStringList emailLabels = {QStringLiteral("Sender's Name:"), QStringLiteral("Sender's Email:"),
                                     QStringLiteral("Receipient Email(s):"), QStringLiteral("Subject:"),
                                     QStringLiteral("Body:")};
    for (int i = 0; i < 5; ++i) {
        txtEmail[i] = new QLineEdit;
        emailForm->addRow(emailLabels.at(i), txtEmail[i]);
    }
    wizardPages->addWidget(emailPage);

    auto *wizardButtons = new QHBoxLayout;
    cmdInject = new QPushButton(QStringLiteral("Inject"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    wizardButtons->addStretch();
    wizardButtons->addWidget(cmdInject);
    wizardButtons->addWidget(cmdCancel);
    wizardLayout->addLayout(wizardButtons);
    layout->addWidget(fraWizard);
    fraWizard->hide();
    connect(cmdInject, &QPushButton::clicked, this, &frmOperators::inject);
    // Cancel only hides the form; m_wizard keeps its kind until the next insertCall.
    connect(cmdCancel, &QPushButton::clicked, fraWizard, &QWidget::hide);
}

// Row after row, each button 60 twips right of the one before; a button that would pass the
// right edge starts the next row.
void frmOperators::placeButtons()
{
    int x = 0;
    int y = 0;
    for (QPushButton *button : cmdOperator) {
        // The x > 0 test keeps each row's first button where it is. After seven buttons x is 420,
        // and 420 + 56 > 416, so the eighth starts row two at y = 29.
        if (x > 0 && x + ButtonWidth > ButtonsPerRowWidth) {
            x = 0;
            y += ButtonHeight + ButtonGap;
        }
        button->setGeometry(x, y, ButtonWidth, ButtonHeight);
        x += ButtonWidth + ButtonGap;
    }
    // The height ends at the bottom of the last row: ten buttons make two rows, and 29 + 25 = 54
    // pixels.
    m_buttonArea->setFixedSize(ButtonsPerRowWidth, y + ButtonHeight);
}

bool frmOperators::InitControls(QWidget *target, OperatorsPurpose purpose, const QStringList &siteNames)
{
    // At most one cast can succeed; both pointers are stored so that insert() knows which kind of
    // editor to write into.
    auto *line = qobject_cast<QLineEdit *>(target);
    auto *text = qobject_cast<QTextEdit *>(target);
    if (!line && !text)
        return false;
    m_lineTarget = line;
    m_textTarget = text;
    // A new builder on each call, made before the lists are filled, because setting their rows
    // below fires objectChosen and memberChosen, which read it.
    m_builder = std::make_unique<OperatorCallBuilder>(siteNames, purpose);
    for (int i = 0; i < int(cmdOperator.size()); ++i)
        cmdOperator[size_t(i)]->setEnabled(OperatorPalette::enabledFor(i, purpose));
    lstObjects->clear();
    lstObjects->addItems(m_builder->objects());
    lstMembers->clear();
    lstMembers->addItems(m_builder->members());
    lstObjects->setCurrentRow(0);
    lstMembers->setCurrentRow(0);
    lstChannels->setCurrentRow(0);
    // A form left open for the previous target is closed.
    fraWizard->hide();
    show();
    return true;
}

void frmOperators::objectChosen()
{
    if (!m_builder)
        return;
    // A global function takes no site member, so the member list and its dot are greyed;
    // memberChosen then finds the list disabled and greys the channel part too.
    const bool site = !m_builder->isGlobalFunction(lstObjects->currentRow());
    lstMembers->setEnabled(site);
    lblDot->setEnabled(site);
    memberChosen();
}

void frmOperators::memberChosen()
{
    if (!m_builder)
        return;
    const bool channelled = lstMembers->isEnabled() && m_builder->takesChannel(lstMembers->currentRow());
    lstChannels->setEnabled(channelled);
    lblOpen->setEnabled(channelled);
    lblClose->setEnabled(channelled);
}

int frmOperators::channel() const
{
    // Rows count from 0 but channels from 1: row 0 gives 1, and no selection (-1) also gives 1.
    return qMax(0, lstChannels->currentRow()) + 1;
}

void frmOperators::insert(const Insertion &insertion)
{
    if (m_textTarget) {
        QTextCursor cursor = m_textTarget->textCursor();
        // Taken before inserting, because insertText replaces the selection and the caret is
        // placed relative to where it began, e.g. a start of 10 with caret 4 ends at 14.
        const int start = cursor.selectionStart();
        cursor.insertText(insertion.text);
        cursor.setPosition(start + insertion.caret);
        m_textTarget->setTextCursor(cursor);
        m_textTarget->setFocus();
    } else if (m_lineTarget) {
        // With no selection the text goes in at the cursor, so the cursor position is the start.
        const int start = m_lineTarget->hasSelectedText() ? m_lineTarget->selectionStart()
                                                          : m_lineTarget->cursorPosition();
        m_lineTarget->insert(insertion.text);
        m_lineTarget->setCursorPosition(start + insertion.caret);
        m_lineTarget->setFocus();
    } else {
        // With both targets gone, the QPointers have cleared: nothing is inserted and textInserted
        // is not emitted.
        return;
    }
    emit textInserted();
}

void frmOperators::insertCall()
{
    if (!m_builder)
        return;
    const OperatorCallBuilder::Result result = m_builder->build(lstObjects->currentRow(), lstMembers->currentRow(),
                                                                channel());
    // A refused call leaves m_wizard and any open form as they were.
    if (!result.refusal.isEmpty()) {
        m_dialogs.message(result.refusal, windowTitle(), Dialogs::Icon::Exclamation);
        return;
    }
    // Remembered for inject(), which runs later from the form's Inject button.
    m_wizard = result.wizard;
    switch (result.wizard) {
    // A complete call needs no form: any open form is closed and the text goes in now.
    case OperatorCallBuilder::Wizard::None:
        fraWizard->hide();
        insert(result.insertion);
        return;
    case OperatorCallBuilder::Wizard::Colour:
        wizardPages->setCurrentIndex(0);
        break;
    case OperatorCallBuilder::Wizard::DatePart:
        wizardPages->setCurrentIndex(1);
        break;
    case OperatorCallBuilder::Wizard::Email:
        wizardPages->setCurrentIndex(2);
        break;
    }
    fraWizard->show();
}

void frmOperators::inject()
{
    // Rows are read now, not when the form opened, so a change made in the lists in the meantime
    // goes into the call.
    const int object = lstObjects->currentRow();
    const int member = lstMembers->currentRow();
    switch (m_wizard) {
    case OperatorCallBuilder::Wizard::None:
        return;
    case OperatorCallBuilder::Wizard::Colour:
        // With no current colour the first listed one is used.
        insert(m_builder->colourCall(object, member, channel(),
                                     OperatorCallBuilder::valueOf(lstColours->currentItem()
                                                                      ? lstColours->currentItem()->text()
                                                                      : lstColours->item(0)->text())));
        break;
    case OperatorCallBuilder::Wizard::DatePart: {
        const auto result = m_builder->datePartCall(object, OperatorCallBuilder::valueOf(cmbDatePart->currentText()),
                                                    txtDate->text());
        // A refused date keeps the form open with its text selected for correction.
        if (!result.refusal.isEmpty()) {
            m_dialogs.message(result.refusal, windowTitle(), Dialogs::Icon::Exclamation);
            txtDate->setFocus();
            txtDate->selectAll();
            return;
        }
        insert(result.insertion);
        break;
    }
    case OperatorCallBuilder::Wizard::Email: {
        QStringList texts;
        // Five texts in form order: sender name, sender address, recipients, subject, body.
        for (QLineEdit *box : txtEmail)
            texts << box->text();
        insert(m_builder->emailCall(object, member, texts));
        break;
    }
    }
    // Reached only after an insertion; a date refusal has already returned with the form still
    // shown.
    fraWizard->hide();
}
