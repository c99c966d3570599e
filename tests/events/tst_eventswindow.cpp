/*
 * Drives the scheduler window against a simulated unit, mostly through its widgets and its public
 * editing calls. In each test a SiteWithSim supplies the program, the site and the unit, and a
 * frmEvents is built over them. Uploads and downloads are asynchronous: the test waits on
 * EventTransfer::finished, whose first argument carries the Outcome. Besides checking the grid,
 * the tests read the unit's event area as raw bytes, the simulator's write log, the site record
 * and the dialogs and message log that the home records. Together they cover a round trip to a
 * second site, changes-only uploads, failed reads, export and import, and refusals for bad rows or
 * low access.
 */
#include "EventSteps.h"
#include "SiteWithSim.h"
#include "TestRegistry.h"
#include "frmEventSub.h"
#include "frmEvents.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

// The scheduler window on a simulated unit: events edited in the grids with the in-place
// editors and the action editor, uploaded, found as bytes in the unit's event area, and
// downloaded into another site as the same grid.
class EventsWindowTest : public QObject
{
    Q_OBJECT

    static bool runTransfer(frmEvents &window, const std::function<void()> &start)
    {
        // The spy exists before start() runs, so a finished signal sent from inside start() is
        // still counted.
        QSignalSpy done(&window.transfer(), &EventTransfer::finished);
        start();
        // False after 30 seconds without a finished signal; the outcome is not read in that case.
        if (!done.wait(30000))
            return false;
        // The first emission's first argument is converted to an Outcome, and only Completed
        // counts, so an Incomplete transfer also returns false.
        return done.first().first().value<EventTransfer::Outcome>() == EventTransfer::Outcome::Completed;
    }

    static QByteArray eventArea(SimProcess &sim)
    {
        // The dump's eventArea field is a hex string; decoding it yields the raw bytes whose
        // offsets the upload test reads.
        return QByteArray::fromHex(sim.dump().value(QStringLiteral("eventArea")).toString().toLatin1());
    }

    // Unlike the person-like editing tests, this sends the key straight to the widget it is given,
    // whether or not that widget has the focus.
    static void key(QWidget *w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w, k, m); }

private slots:
    void editUploadDownload()
    {
        SiteWithSim f;
        QVERIFY2(f.started, qPrintable(f.sim.output()));
        Program &program = f.program();
        program.resizeSiteTables(2);
        // Site 1 gets site 0's SERIALPW and port 1, the settings it connects with at the end of
        // the test to download the same grid.
        program.siteData(1).eeprom.SERIALPW = program.siteData(0).eeprom.SERIALPW;
        program.siteData(1).record.Ser.PortNum = 1;
        // With the home clock fixed, any date the window takes from "now" is the same on every
        // run.
        f.home.clock.set(QDateTime(QDate(2026, 3, 14), QTime(9, 26), Qt::LocalTime));
        QVERIFY(f.site->Connect());

        frmEvents window(program, *f.site, {});
        window.show();
        // The in-place editors are checked with isVisible(), which is only true once their
        // top-level window is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Event 5: "Repeating" on a cleared row, its period set to 2 Days with the count editor.
        window.editEventCell(4, frmEvents::ColType);
        QVERIFY(window.cmbEventType->isVisible());
        window.cmbEventType->setCurrentText(QStringLiteral("Repeating"));
        // Return commits the typed choice. The type alone resets the duration to "--" and the
        // period to "1 Mins", and ticks the row.
        key(window.cmbEventType, Qt::Key_Return);
        EventRow r = window.row(4);
        QCOMPARE(r.type, QStringLiteral("Repeating"));
        QCOMPARE(r.duration, QStringLiteral("--"));
        QCOMPARE(r.period, QStringLiteral("1 Mins"));
        QVERIFY(r.checked);
        QVERIFY(window.lstEvents->isEnabled());

        window.editEventCell(4, frmEvents::ColPeriod);
        QVERIFY(window.fraCount->isVisible());
        QCOMPARE(window.txtValue->text(), QStringLiteral("1"));
        // A count the six bits cannot hold is refused and stays in the box to be mended.
        window.txtValue->setText(QStringLiteral("64"));
        window.cmbRepUnit->setCurrentText(QStringLiteral("Days"));
        // With an out-of-range count, Return keeps the count frame open and the refusal text is
        // read from the home's recorded dialogs.
        key(window.txtValue, Qt::Key_Return);
        QVERIFY(window.fraCount->isVisible());
        QVERIFY(f.home.dialogs.lastText().contains(QStringLiteral("0 to 63")));
        window.txtValue->setText(QStringLiteral("2"));
        key(window.txtValue, Qt::Key_Return);
        QVERIFY(!window.fraCount->isVisible());
        QCOMPARE(window.row(4).period, QStringLiteral("2 Days"));

        // Its start: 29 February of every year at 07:05.
        window.editEventCell(4, frmEvents::ColDate);
        QVERIFY(window.fraDate->isVisible());
        // 2028 is a leap year, so 29 February can be selected. With chkRepeat ticked, the year is
        // shown as XXXX.
        window.calDate->setSelectedDate(QDate(2028, 2, 29));
        window.txtTime[0]->setText(QStringLiteral("07"));
        window.txtTime[1]->setText(QStringLiteral("05"));
        window.chkRepeat->setChecked(true);
        window.cmdDateOK->click();
        QCOMPARE(window.row(4).date, QStringLiteral("02/29/XXXX 07:05"));

        // Its actions: typed, a step that names no action first, then with the wizard.
        window.editActionCell(4);
        QVERIFY(window.txtCell->isVisible());
        QCOMPARE(window.lblInfo->text(), QStringLiteral("Press Ctrl+W to enter wizard mode."));
        window.txtCell->setText(QStringLiteral("pause for 2 sec(s) then sing"));
        key(window.txtCell, Qt::Key_Return);
        QVERIFY(window.txtCell->isVisible());
        QCOMPARE(window.lblInfo->text(), QStringLiteral("Unrecognized command 'sing'.  Press Ctrl+W for the wizard."));
        // The refused word is left selected in the box, so typing replaces it.
        QCOMPARE(window.txtCell->selectedText(), QStringLiteral("sing"));
        window.txtCell->setText(QStringLiteral("pause for 2 sec(s) then log meters"));
        key(window.txtCell, Qt::Key_Return);
        QVERIFY(!window.txtCell->isVisible());
        QCOMPARE(window.row(4).actions, QStringLiteral("Pause for 2 sec(s), Log Meters"));

        window.editActionCell(4);
        // With the cursor at the end, the wizard's step is appended after the existing text,
        // ending in a trailing comma.
        window.txtCell->setCursorPosition(int(window.txtCell->text().size()));
        key(window.txtCell, Qt::Key_W, Qt::ControlModifier);
        frmEventSub &wizard = *window.eventSub;
        QVERIFY(wizard.isVisible());
        // The combo's entries are expected in the order of EventSteps::ActionType, so the enum
        // value serves as the index.
        wizard.cmbActType->setCurrentIndex(int(EventSteps::ActionType::CloseRelay));
        QCOMPARE(wizard.cmbChanNum->count(), 8); // relay steps reach the unit's own eight relays
        // Index 2 is the third channel and appears as "Ch 3" in the step text.
        wizard.cmbChanNum->setCurrentIndex(2);
        wizard.cmbRaiseLower->setCurrentText(QStringLiteral("Raise"));
        QTest::keyClicks(wizard.txtActPause, QStringLiteral("75"));
        // Typing 7 then 5 is expected to leave 60 in the pause box. The 1.6 set next is expected
        // back as 1.5 in the step text.
        QCOMPARE(wizard.txtActPause->text(), QStringLiteral("60"));
        wizard.txtActPause->setText(QStringLiteral("1.6"));
        wizard.cmdUpdate->click();
        QVERIFY(!wizard.isVisible());
        QCOMPARE(window.txtCell->text(), QStringLiteral("Pause for 2 sec(s), Log Meters, Close Raise Relay on Ch 3 for 1.5 sec(s),"));
        // Committing the box drops the trailing comma the wizard left (compare the text before and
        // the row after).
        key(window.txtCell, Qt::Key_Return);
        QCOMPARE(window.row(4).actions,
                 QStringLiteral("Pause for 2 sec(s), Log Meters, Close Raise Relay on Ch 3 for 1.5 sec(s)"));

        // Event 1: "Specific", then cleared with Delete; event 2 enabled, one-shot, today.
        window.editEventCell(0, frmEvents::ColType);
        window.cmbEventType->setCurrentText(QStringLiteral("Specific"));
        key(window.cmbEventType, Qt::Key_Return);
        QCOMPARE(window.row(0).duration, QStringLiteral("1 Mins"));
        window.lstEvents->clearSelection();
        window.lstEvents->topLevelItem(0)->setSelected(true);
        // Selecting a row in lstEvents is expected to select the same row in lstActionsEN.
        QVERIFY(window.lstActionsEN->topLevelItem(0)->isSelected());
        key(window.lstEvents, Qt::Key_Delete);
        // Delete puts the row back to a One-Shot at 01/01/XXXX 00:00.
        QCOMPARE(window.row(0).type, QStringLiteral("One-Shot"));
        QCOMPARE(window.row(0).date, QStringLiteral("01/01/XXXX 00:00"));
        window.lstEvents->topLevelItem(1)->setCheckState(frmEvents::ColNumber, Qt::Checked);

        // The screenshot is saved next to the test binary; no check reads it.
        window.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/frmEvents.png"));

        window.mnuUploadAll->trigger();
        // The spy is made after trigger(), which relies on the upload finishing later from the
        // event loop rather than inside trigger().
        QSignalSpy done(&window.transfer(), &EventTransfer::finished);
        QVERIFY(done.wait(30000));
        QCOMPARE(done.first().first().value<EventTransfer::Outcome>(), EventTransfer::Outcome::Completed);

        // The unit holds the encoded bytes.
        const QByteArray area = eventArea(f.sim);
        QCOMPARE(quint8(area.at(128 + 4)), quint8(0x82)); // period of event 5: 2 Days
        QCOMPARE(quint8(area.at(4)), quint8(0));          // no duration
        // Each event's action slot is 8 bytes read from offset 768 + 14 × index; event 5 (index 4)
        // starts at 824.
        QCOMPARE(area.mid(768 + 14 * 4, 8).toHex(), QByteArray("02080300a1060000"));
        // 0x12 sets bits 1 and 4, the zero-based indexes of events 2 and 5.
        QCOMPARE(quint8(area.at(2560)), quint8(0x12));    // events 2 and 5 enabled
        // The start is expected counted in seconds from 2000-01-01 00:00 to 29 February 2000
        // 07:05, not 2028: 59 days × 86400 + 7 × 3600 + 5 × 60 = 5123100.
        const quint32 stamp = quint32(QDateTime(QDate(2000, 1, 1), QTime(0, 0)).secsTo(QDateTime(QDate(2000, 2, 29), QTime(7, 5))));
        // The four bytes at 256 + 4 × index hold the stamp least significant byte first.
        QCOMPARE(area.mid(256 + 16, 4), QByteArray().append(char(stamp)).append(char(stamp >> 8)).append(char(stamp >> 16)).append(char(stamp >> 24)));

        // Another site downloads the same grid.
        f.site->Disconnect();
        Site other(program, 1);
        other.setAccessLevel(3);
        QVERIFY(other.Connect());
        frmEvents second(program, other, {});
        QVERIFY(runTransfer(second, [&] { second.Download(); }));
        // Each of the 128 rows must match the rows the first window uploaded.
        for (int i = 0; i < 128; ++i)
            QCOMPARE(second.row(i), window.row(i));
        other.Disconnect();
    }

    // Changes only: what the unit already holds is not sent again.
    void uploadChangesOnly()
    {
        SiteWithSim f;
        QVERIFY(f.started);
        QVERIFY(f.site->Connect());
        frmEvents window(f.program(), *f.site, {});
        QVERIFY(runTransfer(window, [&] { window.Download(); }));
        EventRow r = window.row(9);
        // A download first makes the window's rows match the unit, so the only difference is row
        // 9's new type.
        EventGrid::chooseType(r, QStringLiteral("Repeating"), QDateTime(QDate(2030, 1, 2), QTime(3, 4), Qt::LocalTime));
        window.setRow(9, r);
        // Clears the simulator's write log before each upload.
        f.sim.console(QStringLiteral("writes clear"));
        QVERIFY(runTransfer(window, [&] { window.mnuUploadChanges->trigger(); }));
        // The periods and the enable bits; not the durations, starts or actions.
        QCOMPARE(window.transfer().doneItems(), 2);
        f.sim.console(QStringLiteral("writes clear"));
        QVERIFY(runTransfer(window, [&] { window.mnuUploadChanges->trigger(); }));
        // A second changes-only upload with nothing changed sends nothing.
        QCOMPARE(window.transfer().doneItems(), 0);
    }

    // A read the unit fails leaves those events as they were: no 255s enabling every event
    // as "63 Months", which the save after the download would keep.
    void failedReadKeepsEvents()
    {
        SiteWithSim f;
        QVERIFY(f.started);
        QVERIFY(f.site->Connect());
        UnitEvent &kept = f.program().siteData(0).seeprom.Events[17];
        kept.Period = QStringLiteral("4 Hours");
        // The record is set before the window is built, so row 17 starts from these values.
        kept.Enabled = 0;
        frmEvents window(f.program(), *f.site, {});
        // Each console command makes the simulator fail a read; "ok" is its acknowledgement.
        QCOMPARE(f.sim.console(QStringLiteral("fault read see 4890 x 20")), QStringLiteral("ok"));
        QCOMPARE(f.sim.console(QStringLiteral("fault read see 2458 x 20")), QStringLiteral("ok"));
        QSignalSpy done(&window.transfer(), &EventTransfer::finished);
        window.Download();
        QVERIFY(done.wait(60000));
        QCOMPARE(done.first().first().value<EventTransfer::Outcome>(), EventTransfer::Outcome::Incomplete);
        // Two of the download's items fail. The log line reads "2 of 15", so a download has 15
        // items.
        QCOMPARE(window.transfer().missedItems(), 2);
        QCOMPARE(kept.Period, QStringLiteral("4 Hours"));
        QCOMPARE(kept.Enabled, quint8(0));
        QCOMPARE(window.row(17).period, QStringLiteral("4 Hours"));
        QVERIFY(f.program().messageLog().rows().back().message.startsWith(QStringLiteral("Events download incomplete: 2 of 15")));
        // Clears the injected faults from the simulator.
        f.sim.console(QStringLiteral("fault clear"));
    }

    // Export Events writes what the grids show; Import Events brings it into another site.
    void exportImport()
    {
        SiteWithSim f;
        Program &program = f.program();
        program.resizeSiteTables(2);
        frmEvents window(program, *f.site, {});
        EventRow r = window.row(2);
        EventGrid::chooseType(r, QStringLiteral("Specific"), QDateTime(QDate(2031, 5, 1), QTime(8, 0), Qt::LocalTime));
        r.actions = QStringLiteral("Reset Voice/Web");
        window.setRow(2, r);
        const QString file = f.home.path() + QStringLiteral("events.txt");
        // The recorded dialogs answer the next file prompt with this path, so export and import
        // need no user.
        f.home.dialogs.chooseFileNext(file);
        window.mnuExport->trigger();
        QVERIFY(QFile::exists(file));

        // Site 1 is never connected: import works from the file alone.
        Site other(program, 1);
        other.setAccessLevel(3);
        frmEvents second(program, other, {});
        f.home.dialogs.chooseFileNext(file);
        second.mnuImport->trigger();
        for (int i = 0; i < 128; ++i)
            QCOMPARE(second.row(i), window.row(i));
    }

    // A row the records cannot take stays as typed, its record as it was, and no upload starts.
    void rowTheUnitCannotHold()
    {
        SiteWithSim f;
        QVERIFY(f.started);
        QVERIFY(f.site->Connect());
        frmEvents window(f.program(), *f.site, {});
        EventRow r = window.row(20);
        r.type = QStringLiteral("Repeating");
        // 70 is beyond the 0 to 63 a period count may hold.
        r.period = QStringLiteral("70 Hours");
        window.setRow(20, r);
        f.sim.console(QStringLiteral("writes clear"));
        QVERIFY(!window.UploadEvents(EventTransfer::Upload::EntireGrid));
        // The message names the row by its 1-based number in three digits: row index 20 is "Event
        // 021".
        QVERIFY(f.home.dialogs.lastText().contains(QStringLiteral("Event 021:")));
        QCOMPARE(window.row(20).period, QStringLiteral("70 Hours"));
        // The site record's period is still empty, so the refused row was not written into it.
        QCOMPARE(f.program().siteData(0).seeprom.Events[20].Period, QString());
        QCOMPARE(f.sim.dump().value(QStringLiteral("writes")).toArray().size(), 0);
        QVERIFY(!window.transfer().running());
        // A refused upload must not leave the program on global hold.
        QVERIFY(!f.program().globalHold);
    }

    // Access level 1 may not save: SaveEverything() shows the access message and returns false.
    // The ticked row's Enabled stays 0 in the record, and UploadEvents() is refused too.
    void readerMayNotSave()
    {
        SiteWithSim f;
        f.site->setAccessLevel(1);
        f.program().siteData(0).seeprom.Events[3].Enabled = 0;
        frmEvents window(f.program(), *f.site, {});
        window.lstEvents->topLevelItem(3)->setCheckState(frmEvents::ColNumber, Qt::Checked);
        QVERIFY(!window.SaveEverything());
        QCOMPARE(f.home.dialogs.lastText(), QStringLiteral("Invalid user access level.  Please contact an admin."));
        QCOMPARE(f.program().siteData(0).seeprom.Events[3].Enabled, quint8(0));
        QVERIFY(!window.UploadEvents(EventTransfer::Upload::EntireGrid));
    }
};

KORVO_TEST(EventsWindowTest)
#include "tst_eventswindow.moc"
