/*
 * A frameless, always-on-top tool window that edits one action step with a type list, a channel
 * list, a raise/lower or mute/unmute list and a duration field, each row shown only for the types
 * that use it. showStep fills the controls from decoded StepControls. update turns the choices
 * into bytes through stepFromControls, emits that step's canonical text with the column and row
 * given to SetColRow, then hides. Return or Enter in any child acts as Update, and Escape hides
 * the window and emits cancelled.
 */
#include "frmEventSub.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

using EventSteps::ActionType;

frmEventSub::frmEventSub(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmEventSub"));
    auto *grid = new QGridLayout(this);
    cmbActType = new QComboBox(this);
    cmbActType->setObjectName(QStringLiteral("cmbActType"));
    cmbActType->addItems(EventSteps::actionTypeNames());
    m_lblChannel = new QLabel(QStringLiteral("Channel:"), this);
    cmbChanNum = new QComboBox(this);
    cmbChanNum->setObjectName(QStringLiteral("cmbChanNum"));
    m_lblSecond = new QLabel(QStringLiteral("Relay:"), this);
    cmbRaiseLower = new QComboBox(this);
    cmbRaiseLower->setObjectName(QStringLiteral("cmbRaiseLower"));
    m_lblDuration = new QLabel(QStringLiteral("Duration:"), this);
    txtActPause = new QLineEdit(this);
    txtActPause->setObjectName(QStringLiteral("txtActPause"));
    cmdUpdate = new QPushButton(QStringLiteral("Update"), this);
    grid->addWidget(cmbActType, 0, 0, 1, 2);
    grid->addWidget(m_lblChannel, 1, 0);
    grid->addWidget(cmbChanNum, 1, 1);
    grid->addWidget(m_lblSecond, 2, 0);
    grid->addWidget(cmbRaiseLower, 2, 1);
    grid->addWidget(m_lblDuration, 3, 0);
    grid->addWidget(txtActPause, 3, 1);
    grid->addWidget(cmdUpdate, 4, 0, 1, 2);
    setStyleSheet(QStringLiteral("frmEventSub { border: 1px solid gray; }"));

    // The filter sits on each child, so Return, Enter and Escape are caught before the combos or
    // line edit act on them.
    for (QWidget *w : std::initializer_list<QWidget *>{cmbActType, cmbChanNum, cmbRaiseLower, txtActPause, cmdUpdate})
        w->installEventFilter(this);
    connect(cmbActType, &QComboBox::currentIndexChanged, this, &frmEventSub::typeChosen);
    connect(txtActPause, &QLineEdit::textEdited, this, &frmEventSub::pauseEdited);
    connect(txtActPause, &QLineEdit::editingFinished, this, &frmEventSub::pauseLeft);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmEventSub::update);
    // The second list starts as the relay list; typeChosen(0) then hides every row, since index 0
    // is None.
    PopulateSpcCMB(true);
    typeChosen(0);
}

void frmEventSub::setExpansionCount(int expansions)
{
    // Clamping keeps alarm channels between 8 and 32. typeChosen is rerun so an open alarm list is
    // refilled to the new count.
    m_expansions = std::clamp(expansions, 0, 3);
    typeChosen(cmbActType->currentIndex());
}

void frmEventSub::fillChannels(int count)
{
    // When the count is unchanged the list is left alone, keeping its selection. Otherwise the old
    // index is kept only if it still fits; for example, index 20 from a 32-channel alarm list
    // becomes no selection in a relay list of 8.
    const int keep = cmbChanNum->currentIndex();
    if (cmbChanNum->count() == count)
        return;
    cmbChanNum->clear();
    for (int c = 1; c <= count; ++c)
        cmbChanNum->addItem(QStringLiteral("Chan %1").arg(c));
    cmbChanNum->setCurrentIndex(keep < count ? keep : -1);
}

void frmEventSub::PopulateSpcCMB(bool forRelay)
{
    cmbRaiseLower->clear();
    cmbRaiseLower->addItems(forRelay ? QStringList{QStringLiteral("Lower"), QStringLiteral("Raise")}
                                     : QStringList{QStringLiteral("Mute"), QStringLiteral("Unmute")});
    // No selection is made, so update refuses a relay or alarm step until a choice is picked.
    cmbRaiseLower->setCurrentIndex(-1);
}

void frmEventSub::typeChosen(int index)
{
    const auto type = ActionType(index);
    const bool relay = type == ActionType::CloseRelay || type == ActionType::OpenRelay;
    const bool alarm = type == ActionType::AlarmReporting;
    // A relay step keeps its channel in three bits: only the unit's own eight relays can be
    // named, so the list offers no more. Alarm reporting reaches every channel of the chassis.
    fillChannels(relay ? EventSteps::RelayChannels : 8 * (m_expansions + 1));
    // The list kind is told by whether "Raise" is present. It is rebuilt only when a relay or
    // alarm type needs the other kind; for any other type it is left as it is and hidden.
    const bool relayList = cmbRaiseLower->findText(QStringLiteral("Raise")) >= 0;
    if (relay != relayList && (relay || alarm))
        PopulateSpcCMB(relay);
    m_lblSecond->setText(relay ? QStringLiteral("Relay:") : QStringLiteral("Action:"));
    m_lblDuration->setText(QStringLiteral("Duration:"));
    for (QWidget *w : std::initializer_list<QWidget *>{m_lblChannel, cmbChanNum, m_lblSecond, cmbRaiseLower})
        w->setVisible(relay || alarm);
    for (QWidget *w : std::initializer_list<QWidget *>{m_lblDuration, txtActPause})
        w->setVisible(relay || type == ActionType::Pause);
    adjustSize();
}

void frmEventSub::showStep(const EventSteps::StepControls &c)
{
    cmbActType->setCurrentIndex(int(c.type));
    // Called directly as well, because setCurrentIndex emits no change when the index is already
    // current, and the rows must still match the type.
    typeChosen(int(c.type));
    if (c.type == ActionType::None)
        return;
    cmbChanNum->setCurrentIndex(c.channelIndex < cmbChanNum->count() ? c.channelIndex : -1);
    cmbRaiseLower->setCurrentIndex(c.relay);
    txtActPause->setText(QString::number(c.seconds));
}

void frmEventSub::SetColRow(int column, int row)
{
    m_column = column;
    m_row = row;
}

// Keeps digits and the first point only, then clamps a parsable value to 1 through 60: "7.5x"
// becomes "7.5", "75" becomes "60" and "0.5" becomes "1". A lone "." or an empty text does not
// parse and stays as it is.
void frmEventSub::pauseEdited()
{
    QString t = txtActPause->text();
    QString kept;
    bool point = false;
    for (QChar ch : t) {
        if (ch.isDigit() || (ch == QLatin1Char('.') && !point)) {
            point = point || ch == QLatin1Char('.');
            kept += ch;
        }
    }
    bool ok = false;
    const double v = kept.toDouble(&ok);
    if (ok && v > 60)
        kept = QStringLiteral("60");
    else if (ok && v < 1)
        kept = QStringLiteral("1");
    if (kept != t)
        txtActPause->setText(kept);
}

// Rounds down to a quarter second: 2.6 gives floor(10.4) / 4 = 2.5.
void frmEventSub::pauseLeft()
{
    bool ok = false;
    const double v = txtActPause->text().toDouble(&ok);
    if (ok)
        txtActPause->setText(QString::number(std::floor(v * 4) / 4));
}

// None only hides, with nothing emitted. pauseLeft runs first so the seconds are a multiple of
// 0.25. Relay and alarm types need both a channel and a second choice. When no step can be built,
// the window stays open.
void frmEventSub::update()
{
    const auto type = ActionType(cmbActType->currentIndex());
    if (type == ActionType::None) {
        hide();
        return;
    }
    pauseLeft();
    EventSteps::StepControls c;
    c.type = type;
    c.channelIndex = cmbChanNum->currentIndex();
    c.relay = cmbRaiseLower->currentIndex();
    c.seconds = txtActPause->text().toDouble();
    const bool needsChoices = type == ActionType::CloseRelay || type == ActionType::OpenRelay
                              || type == ActionType::AlarmReporting;
    if (needsChoices && (c.channelIndex < 0 || c.relay < 0))
        return;
    const auto step = EventSteps::stepFromControls(c);
    if (!step)
        return;
    emit stepChosen(EventSteps::Bytes2Action(step->command, step->parameter), m_column, m_row);
    hide();
}

bool frmEventSub::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            update();
            return true;
        }
        if (key == Qt::Key_Escape) {
            hide();
            emit cancelled();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
