/*
 * This is one virtual meter window: a dial filling the window, and a 500 ms timer that evaluates
 * the stored formula through the window's own engine and moves the dial. Signals tell the owner
 * about a close or a double click. setMeterFunc must run before setMeterEnabled, because only a
 * formula that ran cleanly when it was set may start the timer. Errors from timer ticks go to the
 * error log once each time the message changes.
 */
#include "frmMeterVM.h"

#include "MeterDial.h"
#include "Program.h"
#include "VirtualMeterRules.h"
#include "vbs/ScriptException.h"

#include <QCloseEvent>
#include <QEvent>

frmMeterVM::frmMeterVM(Program &program, const ScriptSites &sites, int parentSiteIndex, int vmIndex, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), VMIndex(vmIndex),
      ParentSiteIndex(parentSiteIndex), m_program(program), m_engine(program, sites),
      m_dial(new MeterDial(program, this))
{
    setObjectName(QStringLiteral("frmMeterVM"));
    setWindowTitle(QStringLiteral("Virtual Meter #") + QString::number(vmIndex + 1));
    // Closing deletes the window, and its owners hold it through QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(208, 224, 255));
    setPalette(p);
    setAutoFillBackground(true);
    resize(240, 200);
    // The filter sees the dial's events first, so double clicks can be taken before the dial
    // handles them.
    m_dial->installEventFilter(this);
    m_timer.setInterval(EvaluationMs);
    connect(&m_timer, &QTimer::timeout, this, &frmMeterVM::evaluate);
}

void frmMeterVM::setMeterFunc(const QString &formula)
{
    m_formula = formula;
    // Any running evaluation stops first, and an empty formula leaves the meter stopped and marked
    // as not working.
    m_timer.stop();
    m_formulaWorks = false;
    if (formula.isEmpty())
        return;
    m_dial->DisplayInfo({false, false, false, false}, {}, formula);
    // One trial run decides: a result holding ErrorMark marks the formula as failing, and the
    // timer is not started for it.
    m_formulaWorks = !RunCode(formula).contains(VirtualMeterRules::ErrorMark);
    if (m_formulaWorks)
        m_timer.start();
}

void frmMeterVM::setMeterEnabled(bool enabled)
{
    // Enabling does not revive a formula that failed when it was set.
    if (enabled && m_formulaWorks)
        m_timer.start();
    else
        m_timer.stop();
}

void frmMeterVM::evaluate()
{
    // An empty formula stops the timer until a new formula is set.
    if (m_formula.isEmpty()) {
        m_timer.stop();
        return;
    }
    const auto result = m_engine.evaluate(m_formula);
    QString error;
    if (result.error) {
        error = result.error->description;
    } else {
        try {
            m_dial->setMeterValue(float(result.value.toDouble()));
        } catch (const korvo::vbs::ScriptException &e) {
            error = e.description();
        }
    }
    // Twice a second the same failure would flood the log: it is written when it first appears.
    if (!error.isEmpty() && error != m_lastError)
        m_program.WriteErrorLog(windowTitle() + QStringLiteral(": '") + m_formula + QStringLiteral("' caused an error: ")
                                + error);
    // A clean tick clears the remembered error, so a failure that comes back after a good tick is
    // logged again.
    m_lastError = error;
}

void frmMeterVM::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_dial->setGeometry(rect());
}

void frmMeterVM::closeEvent(QCloseEvent *event)
{
    m_timer.stop();
    // The signal is emitted before the base close, so the owner empties its slot and disables the
    // definition while this window still exists.
    emit closing(VMIndex);
    QWidget::closeEvent(event);
}

bool frmMeterVM::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dial && event->type() == QEvent::MouseButtonDblClick) {
        emit editRequested(VMIndex);
        // The double click is consumed, so the dial never sees it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
