#pragma once

#include "VirtualMeterFormula.h"

#include <QTimer>
#include <QWidget>

class MeterDial;
class Program;
class ScriptSites;

// "Virtual Meter #n": one dial showing a formula's value, evaluated every half second by the
// window's own read-only engine. The formula is the dial's tooltip.
class frmMeterVM : public QWidget
{
    Q_OBJECT
public:
    static constexpr int EvaluationMs = 500;

    frmMeterVM(Program &program, const ScriptSites &sites, int parentSiteIndex, int vmIndex,
               QWidget *parent = nullptr);

    int VMIndex;
    int ParentSiteIndex;

    MeterDial &MeterObj() const { return *m_dial; }
    QString meterFunc() const { return m_formula; }
    // A formula that fails at once is kept, but not evaluated on the timer.
    void setMeterFunc(const QString &formula);
    void setMeterEnabled(bool enabled);
    bool evaluating() const { return m_timer.isActive(); }
    QString RunCode(const QString &formula) { return m_engine.RunCode(formula); }
    // One tick of the evaluation timer.
    void evaluate();

signals:
    void closing(int vmIndex);
    // A double click on the dial: the definitions window for this meter.
    void editRequested(int vmIndex);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Program &m_program;
    VirtualMeterFormula m_engine;
    MeterDial *m_dial;
    QTimer m_timer;
    QString m_formula;
    QString m_lastError;
    bool m_formulaWorks = false;
};
