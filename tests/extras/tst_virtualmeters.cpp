/*
 * Tests virtual meters: formulas over a site's meter channels that drive a dial window, and the
 * table that defines them. VirtualMeterRules is checked on its own for refused formulas and shown
 * scales. The other tests use the Meters helper, which builds a ScriptWindows over the given sites
 * and a VirtualMeterWindows over that. Definitions are written straight into the site record,
 * meter windows are opened with CreateVMDLG, and the definitions window is driven through editCell
 * and endEdit. The last test takes real channel values from the simulator and saves a screenshot.
 */
#include "ListCellEditor.h"
#include "MeterDial.h"
#include "Program.h"
#include "SEEPromImage.h"
#include "ScriptWindows.h"
#include "SiteRecord.h"
#include "SiteWithSim.h"
#include "TestRegistry.h"
#include "TestSites.h"
#include "VirtualMeterRules.h"
#include "VirtualMeterWindows.h"
#include "frmMeterVM.h"
#include "frmVM.h"

#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

// Sites with panels, the program's scripts over them, and the virtual meters.
struct Meters
{
    explicit Meters(Program &p, TestSites &sites) : program(p)
    {
        // ScriptWindows gets the status tree, which is declared before it and so outlives it; the
        // lambdas fill its remaining hooks with fixed answers.
        scripts = std::make_unique<ScriptWindows>(p, sites, nullptr, status, [](const QString &) { return QIcon(); },
                                                  [] { return 0; }, nullptr);
        // Built after scripts, whose object it takes by reference. Members are destroyed in
        // reverse order, so windows goes before scripts.
        windows = std::make_unique<VirtualMeterWindows>(p, sites, *scripts, [] { return 3; }, nullptr);
    }
    // Returns a reference into the program's site record, so writes here are what the windows
    // read, and the test sees their writes.
    SiteRecord::VirtualMeters &vm(int site = 0) { return program.siteData(site).record.VM; }
    // Writes all five arrays for one index of site 0 only, with the label always "Sum" and the
    // meter enabled.
    void define(int index, const QString &function, float minimum = 0, float maximum = 20)
    {
        vm().Function[size_t(index)] = function;
        vm().MinScale[size_t(index)] = minimum;
        vm().MaxScale[size_t(index)] = maximum;
        vm().Label[size_t(index)] = QStringLiteral("Sum");
        vm().Enabled[size_t(index)] = true;
    }

    Program &program;
    QTreeWidget status;
    std::unique_ptr<ScriptWindows> scripts;
    std::unique_ptr<VirtualMeterWindows> windows;
};

} // namespace

class VirtualMetersTest : public QObject
{
    Q_OBJECT

private slots:
    void rules()
    {
        // "set" is refused in any case, even inside a longer word such as Offset or SETlabel.
        QVERIFY(VirtualMeterRules::refusesFunction(QStringLiteral("Meter_GetValue(1) + Offset")));
        QVERIFY(VirtualMeterRules::refusesFunction(QStringLiteral("site1.meter_SETlabel(1)")));
        QVERIFY(!VirtualMeterRules::refusesFunction(QStringLiteral("Meter_GetValue(1) * 2")));
        // A scale from 0 to 0 has no width and is shown as -12 to 12; other scales are shown as
        // given, without trailing zeros.
        QCOMPARE(VirtualMeterRules::shownScale(0, 0), std::make_pair(QStringLiteral("-12"), QStringLiteral("12")));
        QCOMPARE(VirtualMeterRules::shownScale(-1.5f, 3), std::make_pair(QStringLiteral("-1.5"), QStringLiteral("3")));
    }

    void aFormulaOfTwoChannelsDrivesTheDial()
    {
        TempHome home;
        TestSites sites(*home.program);
        sites.addSite();
        home.program->siteData(0).seeprom.SiteLabel = QStringLiteral("Site1");
        Meters m(*home.program, sites);
        sites.panel(0).MeterObj(0).setMeterValue(3.5f);
        sites.panel(0).MeterObj(1).setMeterValue(4);
        // Meter_GetValue(1) reads panel meter 0 (3.5), and Meter_GetValue(2) reads meter 1 (4);
        // the sum 7.5 is checked below.
        m.define(0, QStringLiteral("Site1.Meter_GetValue(1) + Meter_GetValue(2)"), 0, 0);
        m.windows->CreateVMDLG(0, 0);
        frmMeterVM *w = m.windows->window(0, 0);
        QVERIFY(w);
        // The title numbers meters from 1: index 0 is "#1".
        QCOMPARE(w->windowTitle(), QStringLiteral("Virtual Meter #1"));
        // A scale without width becomes -12 to 12, in the dial and in the definition.
        QCOMPARE(w->MeterObj().MeterMIN(), -12.0f);
        QCOMPARE(m.vm().MaxScale[0], 12.0f);
        QVERIFY(w->evaluating());
        // evaluate() is called directly, so the value is checked without waiting.
        w->evaluate();
        QCOMPARE(w->MeterObj().MeterValue(), 7.5f);
    }

    void formulasMayOnlyRead()
    {
        TempHome home;
        TestSites sites(*home.program);
        sites.addSite();
        home.program->siteData(0).seeprom.SiteLabel = QStringLiteral("Site1");
        Meters m(*home.program, sites);
        // A formula loaded from a site file skips the window's check: the engine refuses it.
        m.define(1, QStringLiteral("Relay_OperateRaise(1, 100)"));
        m.windows->CreateVMDLG(0, 1);
        frmMeterVM *w = m.windows->window(0, 1);
        QVERIFY(w);
        // A formula that operates a relay is not evaluated by the window.
        QVERIFY(!w->evaluating());
        // Code run through the engine is refused too: the result starts with VMERROR' and reports
        // the permission error.
        const QString result = w->RunCode(QStringLiteral("Pause(10000)"));
        QVERIFY2(result.startsWith(QStringLiteral("VMERROR'")) && result.contains(QStringLiteral("Permission denied")),
                 qPrintable(result));
    }

    void theDefinitionsWindow()
    {
        TempHome home;
        TestSites sites(*home.program);
        sites.addSite();
        home.program->siteData(0).seeprom.SiteLabel = QStringLiteral("Site1");
        Meters m(*home.program, sites);
        sites.panel(0).MeterObj(0).setMeterValue(2);
        frmVM &w = m.windows->showDefinitions(0);
        // Row 0 is shown with the -12 that shownScale gives to a scale without width.
        QCOMPARE(w.lstVM->item(0, frmVM::ColMin)->text(), QStringLiteral("-12"));

        // A formula with "set" in it is refused and not stored.
        w.editCell(2, frmVM::ColFunction);
        w.txtCell->setText(QStringLiteral("Meter_GetValue(1) + Offset"));
        w.endEdit(true);
        QCOMPARE(home.dialogs.lastText(), VirtualMeterRules::SetRefused);
        // The refused formula leaves the cell empty.
        QCOMPARE(w.lstVM->item(2, frmVM::ColFunction)->text(), QString());

        w.editCell(2, frmVM::ColFunction);
        w.txtCell->setText(QStringLiteral("Meter_GetValue(1) * 10"));
        w.endEdit(true);
        QVERIFY(w.cmdUpdate->isEnabled());
        // "Test" on a row without a window opens it first, then shows the value.
        w.selectRow(2);
        // Meter 0 holds 2, so the formula gives 2 × 10 = 20. Test() also opens the meter's window,
        // enables the definition and ticks the row.
        QCOMPARE(w.Test(), QStringLiteral("20"));
        frmMeterVM *vm = m.windows->window(0, 2);
        QVERIFY(vm && vm->isVisible());
        QVERIFY(m.vm().Enabled[2]);
        QCOMPARE(m.vm().Function[2], QStringLiteral("Meter_GetValue(1) * 10"));
        QCOMPARE(w.lstVM->item(2, frmVM::ColNumber)->checkState(), Qt::Checked);

        w.editCell(3, frmVM::ColFunction);
        w.txtCell->setText(QStringLiteral("1 \\ 0"));
        w.endEdit(true);
        w.selectRow(3);
        // A formula that fails is reported with the meter's 1-based number (#4 for row 3). The
        // meter is disabled and gets no window.
        QCOMPARE(w.Test(), QStringLiteral("'1 \\ 0' caused an error: Division by zero\n\n"
                                          "Virtual meter #4 is switched off until its formula works."));
        QVERIFY(!m.windows->window(0, 3));
        QVERIFY(!m.vm().Enabled[3]);
        QCOMPARE(w.lstVM->item(3, frmVM::ColNumber)->checkState(), Qt::Unchecked);

        // A scale that is no number is refused where it is typed.
        w.editCell(3, frmVM::ColMax);
        w.txtCell->setText(QStringLiteral("abc"));
        w.endEdit(true);
        QCOMPARE(home.dialogs.lastText(), QStringLiteral("MaxScale \"abc\" is not a number; it was not changed."));
        // The cell keeps its old value, not the refused text.
        QVERIFY(w.lstVM->item(3, frmVM::ColMax)->text() != QStringLiteral("abc"));

        // Closing a virtual meter's window unticks its row and disables the definition.
        vm->close();
        QVERIFY(!m.windows->window(0, 2));
        QVERIFY(!m.vm().Enabled[2]);
        QCOMPARE(w.lstVM->item(2, frmVM::ColNumber)->checkState(), Qt::Unchecked);
    }

    // The definitions window of a site goes on editing that site when a site before it is
    // removed, and goes itself when its own site leaves.
    void theDefinitionsWindowFollowsItsSite()
    {
        TempHome home;
        TestSites sites(*home.program);
        for (int i = 0; i < 3; ++i)
            sites.addSite();
        Meters m(*home.program, sites);
        Site &third = sites.site(2);
        // Before removal, sites are indexes 0, 1 and 2. After site 0 goes, the site read here is
        // index 0 and the window's site is index 1.
        const QString untouched = m.vm(1).Label[0];
        QPointer<frmVM> w = &m.windows->showDefinitions(2);

        sites.removeSite(0);
        QCOMPARE(&w->site(), &third);
        w->editCell(0, frmVM::ColLabel);
        w->txtCell->setText(QStringLiteral("Flow"));
        w->endEdit(true);
        // Update() stores the edited table into the record of the window's current site.
        w->Update();
        QCOMPARE(m.vm(1).Label[0], QStringLiteral("Flow"));
        QCOMPARE(m.vm(0).Label[0], untouched);
        // Asking for the third site at its new index returns the same window.
        QCOMPARE(&m.windows->showDefinitions(1), w.data());

        m.windows->closeFor(third);
        QVERIFY(!m.windows->definitionsWindow());
        // The window may be destroyed only once the event loop runs, so QTRY waits until the
        // QPointer clears.
        QTRY_VERIFY(!w);
    }
};

// The sum of two channels of the simulated unit, shown by a virtual meter.
class VirtualMeterWithSimTest : public QObject
{
    Q_OBJECT

private slots:
    void sumOfTwoSimulatedChannelsOnScreen()
    {
        SiteWithSim s;
        QVERIFY2(s.started, qPrintable(s.sim.output()));
        s.program().siteData(0).seeprom.SiteLabel = QStringLiteral("Plant");
        TestSites sites(s.program());
        SitePanel &panel = sites.add(*s.site);
        Meters m(s.program(), sites);
        QVERIFY(s.site->Connect());
        // Each console command sets one simulated channel; the panel picks the values up over the
        // connection.
        QCOMPARE(s.sim.console(QStringLiteral("meter 1 2.5")), QStringLiteral("ok"));
        QCOMPARE(s.sim.console(QStringLiteral("meter 2 4.25")), QStringLiteral("ok"));
        // Channel 1 shows on MeterObj(0), and channel 2 on MeterObj(1).
        QVERIFY(s.waitFor([&] { return panel.MeterObj(1).MeterValue() == 4.25f && panel.MeterObj(0).MeterValue() == 2.5f; }));
        // The formula qualifies both meters by the site label "Plant" set above.
        m.define(0, QStringLiteral("Plant.Meter_GetValue(1) + Plant.Meter_GetValue(2)"), 0, 12);
        m.vm().UnitLabel[0] = QStringLiteral("Volts");
        m.windows->CreateVMDLG(0, 0, QRect(50, 50, 320, 280));
        frmMeterVM *w = m.windows->window(0, 0);
        QVERIFY(w);
        // 2.5 + 4.25 = 6.75.
        QVERIFY(s.waitFor([&] { return w->MeterObj().MeterValue() == 6.75f; }));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // A short wait lets the dial paint before the grab.
        QTest::qWait(100);
        const QString shot = QDir::temp().filePath(QStringLiteral("korvo-virtual-meter.png"));
        QVERIFY(w->grab().save(shot));
        qInfo("virtual meter screenshot: %s", qPrintable(shot));
    }
};

KORVO_TEST(VirtualMetersTest)
KORVO_TEST(VirtualMeterWithSimTest)
#include "tst_virtualmeters.moc"
