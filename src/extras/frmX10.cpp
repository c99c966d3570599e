/*
 * Builds the X10 controller window: one Relays control per X10 unit, placed by X10Layout in twips,
 * plus a hidden caption frame centred over them. A left click disables both buttons of that unit
 * and asks X10Switch to send On for the upper button or Off for the other. The buttons come back
 * when the switch signals the unit free, or at once if the switch refuses the request. A right
 * click copies the unit's three captions from the site record into the frame and disables every
 * unit until Save writes them back. While an edit is open, m_editedUnit holds its unit and stops
 * unitFree from re-enabling buttons.
 */
#include "frmX10.h"

#include "Program.h"
#include "Relays.h"
#include "Site.h"
#include "SiteRecord.h"
#include "Twips.h"
#include "X10Layout.h"
#include "X10Switch.h"

#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

frmX10::frmX10(Program &program, Site &site, QWidget *parent)
    : QWidget(parent, Qt::Window), m_switch(new X10Switch(program, site, this))
{
    setObjectName(QStringLiteral("frmX10"));
    setWindowTitle(QStringLiteral("X10 Controller"));
    // Closing the window deletes it, and with it the switch, the controls and the caption frame it
    // parents.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(208, 224, 255));
    setPalette(palette);
    // The minimum of 5700 by 2385 twips is converted to pixels through Twips.
    setMinimumSize(Twips::toPixels(5700), Twips::toPixels(2385));

    SiteRecord &record = site.record();
    // This runs before the loop, so applyCaptions reads the captions after fillDefaultCaptions has
    // had its effect on the record.
    X10Switch::fillDefaultCaptions(record);
    for (int unit = 0; unit < X10Switch::UnitCount; ++unit) {
        auto *control = new Relays(program, this);
        control->setObjectName(QStringLiteral("X10Ctrl%1").arg(unit));
        // The control is stored before applyCaptions, which reads it back from m_controls.
        m_controls[size_t(unit)] = control;
        applyCaptions(unit);
        // Both LEDs of each unit start off.
        control->ShowLEDState(Relays::Raise, false);
        control->ShowLEDState(Relays::Lower, false);
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        // The unit is captured by value, so each control's lambda switches only its own unit.
        connect(control, &Relays::LeftClick, this, [this, unit](int button) { switchUnit(unit, button); });
        // With the CustomContextMenu policy a right click emits customContextMenuRequested instead
        // of showing a menu, and that signal opens the caption editor.
        connect(control, &QWidget::customContextMenuRequested, this, [this, unit] { editCaptions(unit); });
    }
    connect(m_switch, &X10Switch::unitFree, this, [this](int unit, quint8) {
        // While a caption edit is open, every button stays disabled. saveCaptions re-enables the
        // units afterwards, using each unit's pending state.
        if (m_editedUnit < 0)
            setButtonsEnabled(unit, true);
    });
    buildModifyFrame();
    resize(Twips::toPixels(12300), Twips::toPixels(3045));
    // The controls are placed now rather than on a later resize event, because arrange() only runs
    // from resizeEvent otherwise.
    arrange();
}

frmX10::~frmX10() = default;

Site &frmX10::site() const
{
    // The site comes from the switch, which was given it in the constructor.
    return m_switch->site();
}

void frmX10::buildModifyFrame()
{
    m_modify = new QFrame(this);
    m_modify->setObjectName(QStringLiteral("Modify"));
    m_modify->setFrameShape(QFrame::Panel);
    m_modify->setFrameShadow(QFrame::Raised);
    m_modify->setAutoFillBackground(true);
    m_txtUnitCaption = new QLineEdit(m_modify);
    m_txtONCaption = new QLineEdit(m_modify);
    m_txtOFFCaption = new QLineEdit(m_modify);
    auto *save = new QPushButton(QStringLiteral("Save"), m_modify);
    save->setObjectName(QStringLiteral("cmdSave"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Unit Caption:"), m_txtUnitCaption);
    form->addRow(QStringLiteral("ON Button Caption:"), m_txtONCaption);
    form->addRow(QStringLiteral("OFF Button Caption:"), m_txtOFFCaption);
    auto *layout = new QVBoxLayout(m_modify);
    layout->addLayout(form);
    layout->addWidget(save, 0, Qt::AlignRight);
    connect(save, &QPushButton::clicked, this, &frmX10::saveCaptions);
    // Return in the last box saves, just like the Save button.
    connect(m_txtOFFCaption, &QLineEdit::returnPressed, this, &frmX10::saveCaptions);
    // The frame stays hidden until editCaptions shows it.
    m_modify->hide();
}

void frmX10::switchUnit(int unit, int button)
{
    // Disabling first stops a second command being queued for the unit while one is on its way. A
    // false return means nothing was sent, so the buttons are restored at once.
    setButtonsEnabled(unit, false);
    // Only Relays::Raise maps to On; any other button value maps to Off.
    const auto function = button == Relays::Raise ? X10Switch::Function::On : X10Switch::Function::Off;
    if (!m_switch->switchUnit(unit, function))
        setButtonsEnabled(unit, true);
}

void frmX10::editCaptions(int unit)
{
    const SiteRecord &record = site().record();
    const auto i = size_t(unit);
    m_txtUnitCaption->setText(record.X10Ctrl.CtrlCaption[i]);
    m_txtONCaption->setText(record.X10Ctrl.ONCaption[i]);
    m_txtOFFCaption->setText(record.X10Ctrl.OFFCaption[i]);
    // The unit is recorded only after the boxes are filled. From here on, unitFree no longer
    // re-enables buttons.
    m_editedUnit = unit;
    for (int u = 0; u < X10Switch::UnitCount; ++u)
        setButtonsEnabled(u, false);
    m_modify->adjustSize();
    // Centres the frame; for example, a window 800 pixels wide and a frame 300 wide gives x = 250.
    m_modify->move((width() - m_modify->width()) / 2, (height() - m_modify->height()) / 2);
    m_modify->show();
    // Raising lifts the frame above the relay controls, which are siblings in the same parent.
    m_modify->raise();
    m_txtUnitCaption->setFocus();
}

void frmX10::saveCaptions()
{
    // Without an open edit there is no unit to write to, so Save does nothing.
    if (m_editedUnit < 0)
        return;
    SiteRecord &record = site().record();
    const auto i = size_t(m_editedUnit);
    record.X10Ctrl.CtrlCaption[i] = m_txtUnitCaption->text();
    record.X10Ctrl.ONCaption[i] = m_txtONCaption->text();
    record.X10Ctrl.OFFCaption[i] = m_txtOFFCaption->text();
    applyCaptions(m_editedUnit);
    // This is cleared before re-enabling, so later unitFree signals go back to re-enabling their
    // unit.
    m_editedUnit = -1;
    // A unit whose command is still on its way stays disabled until the unit answers.
    for (int u = 0; u < X10Switch::UnitCount; ++u)
        setButtonsEnabled(u, !m_switch->pending(u));
    m_modify->hide();
}

void frmX10::applyCaptions(int unit)
{
    const SiteRecord &record = site().record();
    const auto i = size_t(unit);
    // The control pointer is dereferenced without a check, so this must only be called for a unit
    // whose control already exists.
    Relays &control = *m_controls[i];
    control.setRelayCaption(record.X10Ctrl.CtrlCaption[i]);
    control.setRelayRaiseCaption(record.X10Ctrl.ONCaption[i]);
    control.setRelayLowerCaption(record.X10Ctrl.OFFCaption[i]);
}

void frmX10::setButtonsEnabled(int unit, bool enabled)
{
    Relays &control = *m_controls[size_t(unit)];
    control.setRelayRaiseEnable(enabled);
    control.setRelayLowerEnable(enabled);
}

void frmX10::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout is done while the window is minimised.
    if (!isMinimized())
        arrange();
}

void frmX10::changeEvent(QEvent *event)
{
    // The base class handles the event first; the check below only reacts to the state it reports.
    QWidget::changeEvent(event);
    // A minimised window comes back at its normal size.
    if (event->type() == QEvent::WindowStateChange && !isMinimized() && isMaximized()
        && (static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMinimized))
        showNormal();
}

void frmX10::arrange()
{
    // The last slot is filled last, so a null there means the controls are not all built yet.
    // Arranging at that point would dereference null pointers.
    if (!m_controls.back())
        return;
    // X10Layout works in twips: the window size goes in as twips, and each rectangle it returns is
    // converted back to pixels for setGeometry.
    const int innerWidth = Twips::fromPixels(width());
    const int innerHeight = Twips::fromPixels(height());
    for (int unit = 0; unit < X10Switch::UnitCount; ++unit) {
        const QRect r = X10Layout::unitRect(unit, innerWidth, innerHeight);
        m_controls[size_t(unit)]->setGeometry(Twips::toPixels(r.x()), Twips::toPixels(r.y()), Twips::toPixels(r.width()),
                                              Twips::toPixels(r.height()));
    }
}
