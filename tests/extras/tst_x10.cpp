/*
 * Tests X10 switching of a site's units. X10Switch builds the queued records (house letter, unit
 * number, function code) and checks access. X10Layout places sixteen controls in two rows. frmX10
 * shows one Relays control per unit: a click disables its buttons until the unit answers, and a
 * right click opens the caption editor. The switching test watches operations reach the simulator
 * through its dump and the audit entries through RecordedAudit. The last test runs the
 * command-line tool against the simulator and checks its output and exit status.
 */
#include "AuditTrail.h"
#include "CtlRun.h"
#include "MessageLog.h"
#include "Relays.h"
#include "SiteWithSim.h"
#include "TestRegistry.h"
#include "X10Layout.h"
#include "X10Switch.h"
#include "frmX10.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The audit records of X10 operations, kept in memory.
struct RecordedAudit : AuditTrail
{
    void append(const AuditEntry &entry) override
    {
        // Only entries whose action is "X10" are kept, so other audit traffic is ignored.
        if (entry.action == QLatin1String("X10"))
            parameters << entry.parameters;
    }
    QStringList parameters;
};

QPushButton *buttonOf(const Relays &control, int side)
{
    // unitControl() gives a const Relays, but QTest::mouseClick needs a non-const widget pointer.
    return const_cast<QPushButton *>(&control.button(side));
}

bool enabled(const Relays &control)
{
    // A control counts as free only when both its raise and lower buttons are enabled.
    return control.RelayRaiseEnable() && control.RelayLowerEnable();
}

QStringList x10Operations(SimProcess &sim)
{
    // The dump's x10 array lists each operation the simulator received, such as "B5 off".
    QStringList operations;
    for (const QJsonValue &v : sim.dump().value(QStringLiteral("x10")).toArray())
        operations << v.toString();
    return operations;
}

} // namespace

class X10Test : public QObject
{
    Q_OBJECT
private slots:
    void recordCarriesHouseUnitAndFunction_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("code");
        QTest::newRow("on") << "on" << 0;
        QTest::newRow("OFF") << "OFF" << 1;
        QTest::newRow("dim") << "dim" << 2;
        QTest::newRow("bright") << "bright" << 3;
        // "toggle" names no function, so functionNamed returns an empty optional and the test
        // stops there.
        QTest::newRow("unknown") << "toggle" << -1;
    }
    void recordCarriesHouseUnitAndFunction()
    {
        QFETCH(QString, word);
        QFETCH(int, code);
        const auto function = X10Switch::functionNamed(word);
        QCOMPARE(function.has_value(), code >= 0);
        if (!function)
            return;
        const QueuedCommand r = X10Switch::record('C', 4, *function);
        QCOMPARE(r.cmdType, qint32(QueuedCommand::X10));
        // House letter 'C', then a byte holding unit 4, then the function's code (for example, 2
        // for dim).
        QCOMPARE(r.data, QByteArray("C\x04", 2) + char(code));
        QCOMPARE(r.tag, QStringLiteral("4"));
    }

    void unitsSitInTwoRowsOfEight()
    {
        // 12300 x 3045 twips: each control (12300 - 540) / 8 = 1470 wide, (3045 - 180) / 2 = 1433 high.
        QCOMPARE(X10Layout::unitRect(0, 12300, 3045), QRect(60, 60, 1470, 1433));
        // The next column starts one width of 1470 plus a 60 gap later.
        QCOMPARE(X10Layout::unitRect(1, 12300, 3045).topLeft(), QPoint(60 + 1470 + 60, 60));
        // Unit 8 is the first of the second row.
        QCOMPARE(X10Layout::unitRect(8, 12300, 3045).topLeft(), QPoint(60, 60 + 1433 + 60));
        // 60 + 8 × 1470 + 7 × 60 = 12240, which leaves 60 of the 12300 width as the right margin.
        QCOMPARE(X10Layout::unitRect(15, 12300, 3045).right() + 1, 60 + 8 * 1470 + 7 * 60);
    }

    void firstOpeningShowsDefaultCaptions()
    {
        SiteWithSim s;
        frmX10 window(s.program(), *s.site);
        for (int unit = 0; unit < X10Switch::UnitCount; ++unit) {
            const Relays &control = window.unitControl(unit);
            // Captions number units from 1. The buttons default to ON and OFF, and no state lamp
            // is shown.
            QCOMPARE(control.RelayCaption(), QStringLiteral("Unit %1").arg(unit + 1));
            QCOMPARE(control.button(Relays::Raise).text(), QStringLiteral("ON"));
            QCOMPARE(control.button(Relays::Lower).text(), QStringLiteral("OFF"));
            QVERIFY(control.stateLamp(Relays::Raise).isHidden());
        }
        // Opening the window also writes the default captions into the site record.
        QCOMPARE(s.record().X10Ctrl.CtrlCaption[15], QStringLiteral("Unit 16"));
    }

    // The window's buttons reach the unit and come back once it answered.
    void switchingAUnitReachesTheUnit()
    {
        SiteWithSim s;
        QVERIFY(s.started);
        RecordedAudit audited;
        s.program().setAuditTrail(&audited);
        s.program().siteData(0).eeprom.X10HouseCode = 'B';
        QVERIFY(s.site->Connect());
        frmX10 window(s.program(), *s.site);
        window.show();
        const Relays &unit5 = window.unitControl(4);
        QTest::mouseClick(buttonOf(unit5, Relays::Lower), Qt::LeftButton);
        // The click disables the control until the unit answers.
        QVERIFY(!enabled(unit5));
        QVERIFY(s.waitFor([&] { return enabled(unit5); }));
        QTest::mouseClick(buttonOf(window.unitControl(0), Relays::Raise), Qt::LeftButton);
        QVERIFY(s.waitFor([&] { return enabled(window.unitControl(0)); }));
        // With house code B, unit index 4 is sent as "B5": units are numbered from 1.
        QCOMPARE(x10Operations(s.sim), (QStringList{"B5 off", "B1 on"}));
        s.site->Disconnect();
        // The audit trail names the units as the window does.
        QCOMPARE(audited.parameters.size(), 2);
        QVERIFY2(audited.parameters.at(0).startsWith(QLatin1String("X10 operation of unit 5,")),
                 qPrintable(audited.parameters.at(0)));
        QVERIFY2(audited.parameters.at(1).startsWith(QLatin1String("X10 operation of unit 1,")),
                 qPrintable(audited.parameters.at(1)));
        // The program would otherwise keep a pointer to the local audit trail after the test ends.
        s.program().setAuditTrail(nullptr);
    }

    void aRecordTheSiteRefusesFreesTheButtons()
    {
        SiteWithSim s;
        frmX10 window(s.program(), *s.site); // never connected: the site drops every record
        window.show();
        QTest::mouseClick(buttonOf(window.unitControl(2), Relays::Raise), Qt::LeftButton);
        // The refused record re-enables the buttons at once.
        QVERIFY(enabled(window.unitControl(2)));
    }

    void aReaderIsToldAndNothingIsQueued()
    {
        SiteWithSim s;
        QVERIFY(s.site->Connect());
        s.site->setAccessLevel(0);
        X10Switch units(s.program(), *s.site);
        const int queued = s.site->queue().count();
        // At access level 0, switchUnit refuses and logs the reason instead of queueing a record.
        QVERIFY(!units.switchUnit(3, X10Switch::Function::On));
        QCOMPARE(s.site->queue().count(), queued);
        const auto &last = s.program().messageLog().rows().back();
        QCOMPARE(last.source, QStringLiteral("X10"));
        QCOMPARE(last.message, QStringLiteral("X10 operation disabled (Invalid Access Level)."));
        s.site->Disconnect();
    }

    void aRightClickEditsTheCaptions()
    {
        SiteWithSim s;
        frmX10 window(s.program(), *s.site);
        window.show();
        Relays &unit3 = window.unitControl(2);
        // A context-menu event at (5, 5) inside unit 3's control opens the caption editor.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), unit3.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&unit3, &click);
        QVERIFY(window.modifyFrame().isVisible());
        // While the editor is open, the other units' controls are disabled.
        QVERIFY(!enabled(window.unitControl(9)));
        QCOMPARE(window.unitCaptionBox().text(), QStringLiteral("Unit 3"));
        window.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/frmX10.png"));
        window.unitCaptionBox().setText(QStringLiteral("Porch lamp"));
        window.onCaptionBox().setText(QStringLiteral("Light"));
        window.offCaptionBox().setText(QStringLiteral("Dark"));
        // Return in the OFF caption box applies all three captions, closes the editor and frees
        // the other controls.
        QTest::keyClick(&window.offCaptionBox(), Qt::Key_Return);
        QVERIFY(!window.modifyFrame().isVisible());
        QVERIFY(enabled(window.unitControl(9)));
        QCOMPARE(unit3.RelayCaption(), QStringLiteral("Porch lamp"));
        QCOMPARE(unit3.button(Relays::Raise).text(), QStringLiteral("Light"));
        QCOMPARE(s.record().X10Ctrl.OFFCaption[2], QStringLiteral("Dark"));
    }

    void korvoctlSwitchesUnits()
    {
        SiteWithSim s;
        QVERIFY(s.started);
        const QStringList unit{"--home", s.home.path(), "--port", "1", "--code", "40617395"};
        // A lower-case house letter is accepted; the simulator logs it as "P16 bright". Success
        // prints code=1 and exits with 0.
        CtlRun r = runKorvoctl(unit + QStringList{"x10", "p", "16", "bright"});
        QCOMPARE(r.out, QStringLiteral("code=1\n"));
        QCOMPARE(r.status, 0);
        // At access level 0 the tool prints a refusal code and exits with 1.
        r = runKorvoctl(unit + QStringList{"--access", "0", "x10", "A", "1", "on"});
        QCOMPARE(r.out, QStringLiteral("code=253\n"));
        QCOMPARE(r.status, 1);
        // An unknown house letter, a unit past 16, an unknown function or a missing function each
        // exit with 2.
        for (const QStringList &bad : {QStringList{"x10", "Q", "1", "on"}, QStringList{"x10", "A", "17", "on"},
                                       QStringList{"x10", "A", "1", "toggle"}, QStringList{"x10", "A", "1"}}) {
            r = runKorvoctl(unit + bad);
            QCOMPARE(r.status, 2);
        }
        // Only the one successful call reached the unit.
        QCOMPARE(x10Operations(s.sim), QStringList{"P16 bright"});
    }
};

KORVO_TEST(X10Test)
#include "tst_x10.moc"
