/*
 * Drives frmOperators, a window whose buttons and object, member and channel lists insert
 * operators and calls into a text box; ScriptedDialogs keeps the last message shown. InitControls
 * picks the target and purpose: a virtual meter formula gets arithmetic and logic only and refuses
 * Set members, while a script editor also gets the global functions. Insertion replaces the
 * target's selection and leaves the cursor where the next text belongs. Members and functions that
 * need arguments open the wizard frame first, and cmdInject inserts only once its input is
 * accepted.
 */
#include "OperatorCallBuilder.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"
#include "frmOperators.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using korvo::OperatorsPurpose;

class OperatorsWindowTest : public QObject
{
    Q_OBJECT

    static void choose(QListWidget *list, const QString &text)
    {
        const auto found = list->findItems(text, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(text));
        list->setCurrentItem(found.first());
    }

private slots:
    void onlyTextBoxesAreTargets()
    {
        ScriptedDialogs dialogs;
        frmOperators window(dialogs);
        QPushButton notText;
        // A push button is no text box, so InitControls refuses it and the window stays hidden.
        QVERIFY(!window.InitControls(&notText, OperatorsPurpose::ScriptEditor, {}));
        QVERIFY(!window.isVisible());
    }

    void buttonsInsertIntoAFormulaLine()
    {
        ScriptedDialogs dialogs;
        frmOperators window(dialogs);
        QLineEdit formula(QStringLiteral("a b"));
        QVERIFY(window.InitControls(&formula, OperatorsPurpose::VirtualMeter, {QStringLiteral("Tank")}));
        QVERIFY(window.isVisible());
        QSignalSpy inserted(&window, &frmOperators::textInserted);
        // Only arithmetic and logic for a virtual meter; the global functions are not offered.
        QVERIFY(window.cmdOperator.at(19)->isEnabled());
        QVERIFY(!window.cmdOperator.at(20)->isEnabled());
        QCOMPARE(window.lstObjects->count(), 1);

        // The selected space is replaced, giving "aSqr()b" with the cursor at 5, just inside the
        // parentheses, so the next insert nests there.
        formula.setSelection(1, 1);         // the space
        window.cmdOperator.at(14)->click(); // Sqr()
        QCOMPARE(formula.text(), QStringLiteral("aSqr()b"));
        QCOMPARE(formula.cursorPosition(), 5);
        // With nothing selected, NOR is written at the cursor as Not ( Or ), inside Sqr().
        window.cmdOperator.at(8)->click(); // NOR
        QCOMPARE(formula.text(), QStringLiteral("aSqr(Not ( Or ))b"));
        QCOMPARE(inserted.count(), 2);

        // Set members are refused for a virtual meter.
        choose(window.lstMembers, QStringLiteral("Meter_SetMaxScale"));
        // The refusal comes as a dialog message, and the spy count stays at two.
        window.picCheck->click();
        QCOMPARE(dialogs.lastText(), QStringLiteral("SET commands are not allowed in virtual meter functions."));
        QCOMPARE(inserted.count(), 2);
    }

    void builderInsertsCallsIntoAScript()
    {
        ScriptedDialogs dialogs;
        frmOperators window(dialogs);
        QTextEdit script;
        QVERIFY(window.InitControls(&script, OperatorsPurpose::ScriptEditor, {QStringLiteral("Pump1")}));
        QVERIFY(window.cmdOperator.at(33)->isEnabled());

        choose(window.lstMembers, QStringLiteral("LED_SetLabel"));
        // Row 2 is written as channel 3.
        window.lstChannels->setCurrentRow(2);
        QVERIFY(window.lstChannels->isEnabled());
        window.picCheck->click();
        QCOMPARE(script.toPlainText(), QStringLiteral("Pump1.LED_SetLabel(3) = \"\""));
        // Position 25 lies between the two quotes after " = ", where the label goes.
        QCOMPARE(script.textCursor().position(), 25);

        // A global function: no member, no channel.
        choose(window.lstObjects, QStringLiteral("Time"));
        // A global function takes neither member nor channel, so both lists and lblOpen are
        // disabled.
        QVERIFY(!window.lstMembers->isEnabled());
        QVERIFY(!window.lstChannels->isEnabled());
        QVERIFY(!window.lblOpen->isEnabled());
        script.clear();
        window.picCheck->click();
        QCOMPARE(script.toPlainText(), QStringLiteral("Time()"));
    }

    void wizardsAskFirst()
    {
        ScriptedDialogs dialogs;
        frmOperators window(dialogs);
        QTextEdit script;
        window.InitControls(&script, OperatorsPurpose::ScriptEditor, {QStringLiteral("Pump1")});

        choose(window.lstMembers, QStringLiteral("LED_SetOFFColor"));
        // LED_SetOFFColor opens the wizard and writes nothing until cmdInject is clicked.
        window.picCheck->click();
        QVERIFY(window.fraWizard->isVisibleTo(&window));
        QCOMPARE(script.toPlainText(), QString());
        // Colour row 5 is written as the value 6.
        window.lstColours->setCurrentRow(5);
        window.cmdInject->click();
        QCOMPARE(script.toPlainText(), QStringLiteral("Pump1.LED_SetOFFColor(1) = 6"));
        QVERIFY(!window.fraWizard->isVisibleTo(&window));

        script.clear();
        choose(window.lstObjects, QStringLiteral("DatePart"));
        window.picCheck->click();
        // DatePart uses wizard page 1, and combo index 2 writes the interval "m".
        QCOMPARE(window.wizardPages->currentIndex(), 1);
        window.cmbDatePart->setCurrentIndex(2);
        window.txtDate->setText(QStringLiteral("someday"));
        window.cmdInject->click();
        // An unparsable date is reported, keeps the wizard open and selects the text for retyping,
        // while a date between # marks is accepted.
        QVERIFY(dialogs.lastText().startsWith(QStringLiteral("someday is not an understood date.")));
        QVERIFY(window.fraWizard->isVisibleTo(&window));
        QCOMPARE(window.txtDate->selectedText(), QStringLiteral("someday"));
        window.txtDate->setText(QStringLiteral("#12-16-2008 15:45#"));
        window.cmdInject->click();
        QCOMPARE(script.toPlainText(), QStringLiteral("DatePart(\"m\", #12-16-2008 15:45#)"));
    }
};

KORVO_TEST(OperatorsWindowTest)
#include "tst_operators.moc"
