/*
 * Widget tests of the master e-mail and phone list windows, driven by mouse and key events as a
 * user would. ListFixture supplies a temporary home with one realistic site and the scripted
 * dialogs that record each message shown. The helpers click table cells, type into the single cell
 * editor the windows open over a cell, and save screenshots. Each test edits through the window,
 * then closes it or presses its update button. It then checks what reached the site data, whether
 * listStored fired and which dialogs appeared. One test runs a small shell script as the local
 * mail program to capture the outgoing test message.
 */
#include "AccessLevels.h"
#include "MasterEmailList.h"
#include "RealisticSite.h"
#include "SMTPMailer.h"
#include "SmsCarriers.h"
#include "TempHome.h"
#include "TestRegistry.h"
#include "TestSites.h"
#include "frmEmailList.h"
#include "frmPhoneList.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

// A home with one realistic site whose user is an Administrator.
struct ListFixture
{
    ListFixture()
    {
        // Adds one site and then replaces its data with the realistic site, so every test starts
        // from the same numbers and names.
        sites.addSite(1);
        home.program->siteData(0) = realisticSite();
    }
    SiteData &data() { return home.program->siteData(0); }
    Site &site() { return sites.site(0); }
    ScriptedDialogs &dialogs() { return home.dialogs; }

    // home must be declared before sites, because sites is built from home's program and members
    // are constructed in declaration order.
    TempHome home;
    TestSites sites{*home.program};
};

template <typename T>
T *child(QWidget &w, const char *name)
{
    T *found = w.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

void clickCell(QTableWidget &table, int row, int column)
{
    // Scrolls first because a row below the view, such as row 49, lies outside the viewport, and
    // the click would miss it.
    table.scrollToItem(table.item(row, column));
    const QRect rect = table.visualRect(table.model()->index(row, column));
    // Clicks the viewport at the cell centre, so the window's own click handling opens the editor
    // just as it would for a user.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, rect.center());
}

// Clicks a cell, types into the cell editor that opened over it and presses Enter.
void enterCell(QWidget &window, QTableWidget &table, int row, int column, const QString &text)
{
    clickCell(table, row, column);
    auto *editor = child<QLineEdit>(window, "txtCell");
    QVERIFY(editor->isVisible());
    // The editor opens with its text selected or empty, so typing replaces the cell; Delete clears
    // that selection before the new text goes in.
    QVERIFY(editor->hasSelectedText() || editor->text().isEmpty()); // typing replaces the cell
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    // Return commits the edit through the window's own key handling.
    QTest::keyClick(editor, Qt::Key_Return);
}

void savePicture(QWidget &window, const QString &name)
{
    // The picture goes next to the test executable, and a failed save fails the test.
    QVERIFY(window.grab().save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name));
}

QStringList actionTexts(QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts << action->text() + (action->isEnabled() ? "" : " (disabled)");
    return texts;
}

} // namespace

class MasterListWindowsTest : public QObject
{
    Q_OBJECT
private slots:
    void emailListEditsAndSavesOnClosing()
    {
        ListFixture f;
        frmEmailList window(*f.home.program, f.site(), nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableWidget &table = window.list();
        QCOMPARE(table.horizontalHeaderItem(0)->text(), QStringLiteral("Mem #"));
        // The table shows all 50 master entries, numbered from 1 in the Mem # column.
        QCOMPARE(table.item(49, 0)->text(), QStringLiteral("50"));
        QCOMPARE(table.item(0, frmEmailList::EmailColumn)->text(), QStringLiteral("ops@water.example"));
        auto *save = child<QPushButton>(window, "cmdEmailsUpdate");
        // The save button stays disabled until an edit changes a cell.
        QVERIFY(!save->isEnabled());

        // "Mem #" opens nothing; Esc leaves a cell as it was.
        clickCell(table, 2, frmEmailList::MemColumn);
        QVERIFY(!child<QLineEdit>(window, "txtCell")->isVisible());
        clickCell(table, 0, frmEmailList::NameColumn);
        QTest::keyClicks(child<QLineEdit>(window, "txtCell"), "x");
        QTest::keyClick(child<QLineEdit>(window, "txtCell"), Qt::Key_Escape);
        // Esc discarded the typed "x", so the name is unchanged and save stays disabled.
        QCOMPARE(table.item(0, frmEmailList::NameColumn)->text(), QStringLiteral("Ops"));
        QVERIFY(!save->isEnabled());

        enterCell(window, table, 1, frmEmailList::EmailColumn, QStringLiteral("night@water.example"));
        QCOMPARE(table.item(1, frmEmailList::EmailColumn)->text(), QStringLiteral("night@water.example"));
        QVERIFY(save->isEnabled());
        // The cell editor limits e-mail addresses to 50 characters.
        QCOMPARE(child<QLineEdit>(window, "txtCell")->maxLength(), 50);

        // A click elsewhere in the list keeps what was typed.
        clickCell(table, 1, frmEmailList::NameColumn);
        QTest::keyClicks(child<QLineEdit>(window, "txtCell"), "Night shift");
        // Clicking another cell commits the open edit to row 1 before the editor moves to row 5;
        // Esc there closes it without change.
        clickCell(table, 5, frmEmailList::EmailColumn);
        QCOMPARE(table.item(1, frmEmailList::NameColumn)->text(), QStringLiteral("Night shift"));
        QTest::keyClick(child<QLineEdit>(window, "txtCell"), Qt::Key_Escape);

        // The time editor, preset from the cell.
        clickCell(table, 3, frmEmailList::TimeColumn);
        auto *picTime = child<QWidget>(window, "picTime");
        QVERIFY(picTime->isVisible());
        // The cell "07:00-18:00" presets Specified, with its hours and minutes in the boxes.
        QVERIFY(child<QRadioButton>(window, "optSpecified")->isChecked());
        QCOMPARE(child<QLineEdit>(window, "txtToHour")->text(), QStringLiteral("18"));
        // Esc in the time editor closes it and leaves the cell text exactly as stored.
        QTest::keyClick(child<QLineEdit>(window, "txtToHour"), Qt::Key_Escape);
        QVERIFY(!picTime->isVisible());
        QCOMPARE(table.item(3, frmEmailList::TimeColumn)->text(), QStringLiteral("07:00-18:00"));

        clickCell(table, 1, frmEmailList::TimeColumn);
        // Row 1 has no time, which reads as Never, and its boxes stay disabled until Specified is
        // chosen.
        QVERIFY(child<QRadioButton>(window, "optNever")->isChecked());
        QVERIFY(!child<QLineEdit>(window, "txtFromHour")->isEnabled());
        child<QRadioButton>(window, "optSpecified")->click();
        const std::pair<const char *, const char *> boxes[] = {
            {"txtFromHour", "8"}, {"txtFromMinute", "0"}, {"txtToHour", "16"}, {"txtToMinute", "30"}};
        for (const auto &[name, text] : boxes)
            child<QLineEdit>(window, name)->setText(QString::fromLatin1(text));
        savePicture(window, QStringLiteral("master-email-list-time.png"));
        child<QPushButton>(window, "cmdTimeDone")->click();
        // Done formats the boxes, padding the minute "0" to "00".
        QCOMPARE(table.item(1, frmEmailList::TimeColumn)->text(), QStringLiteral("08:00 - 16:30"));

        savePicture(window, QStringLiteral("master-email-list.png"));
        QSignalSpy stored(&window, &frmEmailList::listStored);
        // Closing with changes stores the list and emits listStored once, without showing any
        // dialog.
        window.close();
        QCOMPARE(stored.size(), 1);
        const QChar bs(8);
        QCOMPARE(f.data().record.SMTPInfo.CombinedInfo[1],
                 "night@water.example" + QString(bs) + "Night shift" + bs + "08:00 - 16:30");
        // Row 3 keeps its stored time text, untouched by the earlier Esc.
        QCOMPARE(f.data().record.SMTPInfo.CombinedInfo[3], "chief@water.example" + QString(bs) + "Chief" + bs + "07:00-18:00");
        QVERIFY(f.dialogs().shown.empty());
    }

    // An address no server would take is refused as it is entered; the editor keeps it for mending.
    void emailListRefusesWhatIsNoAddress()
    {
        ListFixture f;
        frmEmailList window(*f.home.program, f.site(), nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableWidget &table = window.list();
        // The space makes this no address; the message names the field and quotes the text.
        enterCell(window, table, 1, frmEmailList::EmailColumn, QStringLiteral("night shift@water"));
        QCOMPARE(f.dialogs().lastText(),
                 QStringLiteral("Email Address \"night shift@water\" is not an e-mail address (such as name@example.com)."));
        auto *editor = child<QLineEdit>(window, "txtCell");
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->text(), QStringLiteral("night shift@water"));
        clickCell(table, 4, frmEmailList::NameColumn); // a click elsewhere does not lose it either
        // Leaving the cell checks the address again, so the same message appears a second time and
        // the text stays in the editor.
        QCOMPARE(f.dialogs().count(QStringLiteral("message")), 2);
        QCOMPARE(editor->text(), QStringLiteral("night shift@water"));
        editor->setText(QStringLiteral("night@water.example"));
        QTest::keyClick(editor, Qt::Key_Return);
        // A valid address closes the editor and reaches the table.
        QVERIFY(!editor->isVisible());
        QCOMPARE(table.item(1, frmEmailList::EmailColumn)->text(), QStringLiteral("night@water.example"));
    }

    void emailListRefusedBelowAdministrator()
    {
        ListFixture f;
        // The site is lowered to Controller, below the level that storing needs.
        f.site().setAccessLevel(AccessLevels::Controller);
        const auto before = f.data().record.SMTPInfo.CombinedInfo;
        frmEmailList window(*f.home.program, f.site(), nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        enterCell(window, window.list(), 0, frmEmailList::EmailColumn, QStringLiteral("someone@else.example"));
        QSignalSpy stored(&window, &frmEmailList::listStored);
        // At Controller, Update shows the refusal as a critical message, stores nothing and emits
        // no listStored.
        child<QPushButton>(window, "cmdEmailsUpdate")->click();
        QCOMPARE(f.dialogs().lastText(), MasterEmailList::RefusalText);
        QCOMPARE(f.dialogs().shown.back().icon, Dialogs::Icon::Critical);
        QCOMPARE(f.data().record.SMTPInfo.CombinedInfo, before);
        QCOMPARE(stored.size(), 0);
        // The edit stays in the window.
        QCOMPARE(window.list().item(0, frmEmailList::EmailColumn)->text(), QStringLiteral("someone@else.example"));
    }

    void emailListMenuAndSms()
    {
        ListFixture f;
        frmEmailList window(*f.home.program, f.site(), nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableWidget &table = window.list();

        table.selectRow(0);
        QCOMPARE(actionTexts(window.popupMenu()),
                 (QStringList{"Clear", "Send a test email to ops@water.example (disabled)"})); // no mailer
        table.selectRow(1);
        // Row 1 has no address, so the item says so and is disabled.
        QCOMPARE(actionTexts(window.popupMenu()), (QStringList{"Clear", "No email to test (disabled)"}));

        // "Save" of the SMS frame without a selected row.
        table.clearSelection();
        // Both the selection and the current item are cleared, so no row counts as chosen.
        table.setCurrentItem(nullptr);
        child<QPushButton>(window, "cmdSendSMS")->click();
        auto *frame = child<QWidget>(window, "fraSMS");
        QVERIFY(frame->isVisible());
        child<QPushButton>(window, "cmdSMSSave")->click();
        // Saving the SMS frame with no chosen row shows this message under its own title.
        QCOMPARE(f.dialogs().lastText(), QStringLiteral("Please select an item in the list to update."));
        QCOMPARE(f.dialogs().shown.back().title, QStringLiteral("No selected email in the list found"));
        child<QPushButton>(window, "cmdSMSCancel")->click();

        table.selectRow(4);
        child<QPushButton>(window, "cmdSendSMS")->click();
        auto *carrier = child<QComboBox>(window, "cmbSMSCarrier");
        // The carrier box opens on the default carrier.
        QCOMPARE(carrier->currentText(), QStringLiteral("AT&T/Cingular [phone#@txt.att.net]"));
        carrier->setCurrentText(QStringLiteral("Not in the list"));
        auto *custom = child<QLineEdit>(window, "txtCustomSMS");
        QVERIFY(custom->isVisible());
        // Choosing the custom item shows the pattern box, preset to "phone#@".
        QCOMPARE(custom->text(), QStringLiteral("phone#@"));
        custom->setText(QStringLiteral("number@sms.example"));
        child<QLineEdit>(window, "txtSMSPhone")->setText(QStringLiteral("555 0100"));
        child<QPushButton>(window, "cmdSMSSave")->click();
        // This pattern lacks phone#, so saving shows CustomMissingText and the frame stays open.
        QCOMPARE(f.dialogs().lastText(), SmsCarriers::CustomMissingText);
        QVERIFY(frame->isVisible());

        carrier->setCurrentText(QStringLiteral("Verizon [phone#@vtext.com]"));
        // Choosing a listed carrier hides the custom pattern box again.
        QVERIFY(!custom->isVisible());
        child<QLineEdit>(window, "txtSMSPhone")->setText(QStringLiteral("(555) 123-4567"));
        savePicture(window, QStringLiteral("master-email-list-sms.png"));
        child<QPushButton>(window, "cmdSMSSave")->click();
        QVERIFY(!frame->isVisible());
        // Save builds the address from the phone's digits and Verizon's pattern, writes it to the
        // chosen row and closes the frame.
        QCOMPARE(table.item(4, frmEmailList::EmailColumn)->text(), QStringLiteral("5551234567@vtext.com"));
        QVERIFY(child<QPushButton>(window, "cmdEmailsUpdate")->isEnabled());

        // The frame opened on that row again shows its phone number.
        child<QPushButton>(window, "cmdSendSMS")->click();
        // Reopening the frame on that row fills the phone box from the address text before the at
        // sign.
        QCOMPARE(child<QLineEdit>(window, "txtSMSPhone")->text(), QStringLiteral("5551234567"));
        child<QPushButton>(window, "cmdSMSCancel")->click();

        // "Clear" empties every selected row.
        table.setSelectionMode(QAbstractItemView::MultiSelection);
        table.clearSelection();
        table.selectRow(0);
        table.selectRow(3);
        window.popupMenu().actions().at(0)->trigger();
        for (const int r : {0, 3})
            for (const int c : {frmEmailList::EmailColumn, frmEmailList::NameColumn, frmEmailList::TimeColumn})
                QVERIFY(table.item(r, c)->text().isEmpty());
    }

    // The test message goes to the mailer with the site's settings; here through the local mail
    // system, whose stand-in keeps what it was given.
    void testEmailGoesThroughTheMailer()
    {
        ListFixture f;
        // The test sets UseOutlook so that the message goes to the local mail program set below.
        f.data().record.SMTPInfo.UseOutlook = true;
        f.data().record.SMTPInfo.SendersEmail = QStringLiteral("pumps@water.example");
        const QString kept = f.home.path() + QStringLiteral("sent.txt");
        const QString agent = f.home.path() + QStringLiteral("sendmail");
        QFile script(agent);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script copies its standard input, the message handed to it, into sent.txt.
        script.write(QByteArray("#!/bin/sh\ncat > '") + kept.toUtf8() + "'\n");
        script.close();
        // The owner needs execute permission for the mailer to run the script.
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        SMTPMailer mailer(f.home.clock);
        mailer.setLocalMailProgram(agent);
        QSignalSpy done(&mailer, &SMTPMailer::messageDone);

        // Passing a mailer enables the test e-mail item in the menu.
        frmEmailList window(*f.home.program, f.site(), &mailer);
        window.list().selectRow(3);
        QMenu &menu = window.popupMenu();
        QCOMPARE(actionTexts(menu).at(1), QStringLiteral("Send a test email to chief@water.example"));
        menu.actions().at(1)->trigger();
        // The trigger only queues the message. Sending finishes later, so the test waits up to 15
        // seconds for messageDone.
        QCOMPARE(mailer.queuedCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 15000);
        // messageDone carries the mail's purpose and whether sending succeeded.
        QCOMPARE(done.first().at(0).value<OutgoingMail::Purpose>(), OutgoingMail::Purpose::Message);
        QVERIFY(done.first().at(1).toBool());
        QFile sent(kept);
        QVERIFY(sent.open(QIODevice::ReadOnly));
        const QString message = QString::fromLatin1(sent.readAll());
        QVERIFY2(message.contains(QStringLiteral("To: <chief@water.example>")), qPrintable(message));
        // The subject carries the realistic site's name.
        QVERIFY(message.contains(QStringLiteral("Subject: SMTP test email from North Pump Stn")));
        QVERIFY(message.contains(
            QStringLiteral("Congratulations, your SMTP settings are correctly configured for this site.")));
    }

    void phoneListEditsAndUpdatesOnClosing()
    {
        ListFixture f;
        frmPhoneList window(*f.home.program, f.site());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableWidget &table = window.list();
        // The phone list shows 20 entries, each checked when its number is enabled.
        QCOMPARE(table.rowCount(), 20);
        QCOMPARE(table.item(0, frmPhoneList::MemColumn)->checkState(), Qt::Checked);
        QCOMPARE(table.item(0, frmPhoneList::PhoneColumn)->text(), QStringLiteral("5551230001"));
        QCOMPARE(table.item(3, frmPhoneList::NameColumn)->text(), QStringLiteral("Supervisor"));
        auto *update = child<QPushButton>(window, "cmdPhonesUpdate");
        auto *hint = child<QLabel>(window, "lblPauseHint");
        QVERIFY(!update->isEnabled());

        // A number with the longest pause from the pause menu.
        clickCell(table, 1, frmPhoneList::PhoneColumn);
        auto *editor = child<QLineEdit>(window, "txtCell");
        // Phone cells allow 30 characters, and the pause hint shows only while a phone cell is
        // being edited.
        QCOMPARE(editor->maxLength(), 30);
        QVERIFY(hint->isVisible());
        QTest::keyClicks(editor, QStringLiteral("9"));
        // Alt+P opens the pause menu, and QTRY_VERIFY retries until it is visible.
        QTest::keyClick(editor, Qt::Key_P, Qt::AltModifier);
        QTRY_VERIFY(window.pauseMenu().isVisible());
        QCOMPARE(window.pauseMenu().actions().size(), 10);
        window.pauseMenu().hide();
        // The menu is hidden and its last action, 60 secs, triggered directly, which inserts p(0)
        // after the typed 9.
        window.pauseMenu().actions().last()->trigger();
        QTest::keyClicks(editor, QStringLiteral("555-0102"));
        savePicture(window, QStringLiteral("master-phone-list-editing.png"));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!hint->isVisible());
        // Entering a number checks its Mem cell.
        QCOMPARE(table.item(1, frmPhoneList::PhoneColumn)->text(), QStringLiteral("9p(0)555-0102"));
        QCOMPARE(table.item(1, frmPhoneList::MemColumn)->checkState(), Qt::Checked);
        QVERIFY(update->isEnabled());

        // A number the unit could not dial is refused and stays in the editor.
        clickCell(table, 2, frmPhoneList::PhoneColumn);
        QTest::keyClicks(editor, QStringLiteral("+1 555"));
        QTest::keyClick(editor, Qt::Key_Return);
        // A '+' is refused with this message, and the editor stays open.
        QCOMPARE(f.dialogs().lastText(), QStringLiteral("'+' can not be part of the phone number."));
        QVERIFY(editor->isVisible());
        QTest::keyClick(editor, Qt::Key_Escape);
        // Esc drops the refused text, leaving the cell empty as before.
        QVERIFY(table.item(2, frmPhoneList::PhoneColumn)->text().isEmpty());

        // Emptying a number takes its check mark away; a name is only a name.
        enterCell(window, table, 0, frmPhoneList::PhoneColumn, QString());
        // Emptying a number clears its check, while editing row 1's name leaves it checked.
        QCOMPARE(table.item(0, frmPhoneList::MemColumn)->checkState(), Qt::Unchecked);
        enterCell(window, table, 1, frmPhoneList::NameColumn, QStringLiteral("Night shift"));
        QCOMPARE(table.item(1, frmPhoneList::MemColumn)->checkState(), Qt::Checked);
        // Unchecking row 3 disables its number without removing it, as the stored flag 0 and
        // number show.
        table.item(3, frmPhoneList::MemColumn)->setCheckState(Qt::Unchecked);

        savePicture(window, QStringLiteral("master-phone-list.png"));
        QSignalSpy stored(&window, &frmPhoneList::listStored);
        window.close();
        // Closing stores numbers and flags to the seeprom image and names to the record, emitting
        // listStored once.
        QCOMPARE(stored.size(), 1);
        const SEEPromImage &l = f.data().seeprom;
        QCOMPARE(l.DialOutPHNums[0], QString());
        QCOMPARE(l.DialOutPHNumsEN[0], qint16(0));
        QCOMPARE(l.DialOutPHNums[1], QStringLiteral("9p(0)555-0102"));
        QCOMPARE(l.DialOutPHNumsEN[1], qint16(1));
        QCOMPARE(f.data().record.PhoneNames[1], QStringLiteral("Night shift"));
        QCOMPARE(l.DialOutPHNums[3], QStringLiteral("5551230004"));
        QCOMPARE(l.DialOutPHNumsEN[3], qint16(0));
    }

    void phoneListClearAndRefusal()
    {
        ListFixture f;
        // At Controller the table can still be edited, but storing is refused.
        f.site().setAccessLevel(AccessLevels::Controller);
        const SEEPromImage before = f.data().seeprom;
        frmPhoneList window(*f.home.program, f.site());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableWidget &table = window.list();
        table.selectRow(3);
        // Clear empties row 3's number and name and removes its check.
        window.popupMenu().actions().at(0)->trigger();
        QCOMPARE(table.item(3, frmPhoneList::MemColumn)->checkState(), Qt::Unchecked);
        QVERIFY(table.item(3, frmPhoneList::PhoneColumn)->text().isEmpty());
        QVERIFY(table.item(3, frmPhoneList::NameColumn)->text().isEmpty());

        window.close();
        // Closing at Controller shows the same refusal text as the e-mail list. Numbers, flags and
        // names stay as they were.
        QCOMPARE(f.dialogs().lastText(), MasterEmailList::RefusalText);
        QCOMPARE(f.data().seeprom.DialOutPHNums, before.DialOutPHNums);
        QCOMPARE(f.data().seeprom.DialOutPHNumsEN, before.DialOutPHNumsEN);
        QCOMPARE(f.data().record.PhoneNames[3], QStringLiteral("Supervisor"));
    }
};

// The moc output is included because the Q_OBJECT class is declared in this .cpp file.
KORVO_TEST(MasterListWindowsTest)
#include "tst_masterlistwindows.moc"
