#include "SiteWithSim.h"
#include "TestRegistry.h"
#include "frmEventSub.h"
#include "frmEvents.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

// The scheduler edited as a person does, after the events were downloaded: cells clicked with
// the mouse, keys typed into whatever has the keyboard focus (never into a widget the test
// picks), and the grids usable afterwards.
class EventsEditingTest : public QObject
{
    Q_OBJECT

    struct Scheduler
    {
        Scheduler() : window(f.program(), *f.site, {})
        {
            f.home.clock.set(QDateTime(QDate(2026, 3, 14), QTime(9, 26), Qt::LocalTime));
            window.show();
            window.activateWindow();
        }

        bool download()
        {
            QSignalSpy done(&window.transfer(), &EventTransfer::finished);
            QTest::mouseClick(window.cmdDownload, Qt::LeftButton);
            return done.wait(30000)
                && done.first().first().value<EventTransfer::Outcome>() == EventTransfer::Outcome::Completed;
        }

        SiteWithSim f;
        frmEvents window;
    };

    static void clickCell(QTreeWidget *grid, int row, int column)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Opens the type list's popup with the mouse and clicks one of its entries.
    static void clickListEntry(QComboBox *list, const QString &entry)
    {
        QTest::mouseClick(list, Qt::LeftButton);
        QAbstractItemView *popup = list->view();
        QTRY_VERIFY(popup->isVisible());
        // The popup takes a release within a double click's time of its opening for the end of
        // the click that opened it, as it would a person's slow click; on a loaded machine that
        // time may not be over yet, and a person would click again.
        const QRect item = popup->visualRect(popup->model()->index(list->findText(entry), 0));
        for (int attempt = 0; attempt < 5 && popup->isVisible(); ++attempt) {
            QTest::qWait(QApplication::doubleClickInterval());
            QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, item.center());
        }
        QVERIFY(!popup->isVisible());
    }

    static QWidget *focused() { return QApplication::focusWidget(); }

    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QVERIFY2(focused(), "nothing has the keyboard focus");
        QTest::keyClick(focused(), key, modifiers);
    }

    static void type(const QString &text)
    {
        QVERIFY2(focused(), "nothing has the keyboard focus");
        QTest::keyClicks(focused(), text);
    }

private slots:
    // A type picked from the list by mouse and by keyboard is kept; Escape leaves the row as
    // it was; every time the list goes and the grid takes the keyboard again.
    void eventTypeByMouseAndKeyboard()
    {
        Scheduler s;
        QVERIFY(s.f.started);
        QVERIFY(s.f.site->Connect());
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        QVERIFY(s.download());
        frmEvents &w = s.window;

        clickCell(w.lstEvents, 4, frmEvents::ColType);
        QVERIFY(w.cmbEventType->isVisible());
        QCOMPARE(focused(), w.cmbEventType);
        clickListEntry(w.cmbEventType, QStringLiteral("Repeating"));
        EventRow r = w.row(4);
        QCOMPARE(r.type, QStringLiteral("Repeating"));
        QCOMPARE(r.duration, QStringLiteral("--"));
        QCOMPARE(r.period, QStringLiteral("1 Mins"));
        QVERIFY(r.checked);
        QVERIFY(!w.cmbEventType->isVisible());
        QVERIFY(w.lstEvents->isEnabled());

        // The arrows open the list rather than choose at the first press.
        clickCell(w.lstEvents, 5, frmEvents::ColType);
        QCOMPARE(focused(), w.cmbEventType);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        r = w.row(5);
        QCOMPARE(r.type, QStringLiteral("Specific"));
        QCOMPARE(r.duration, QStringLiteral("1 Mins"));
        QCOMPARE(r.period, QStringLiteral("1 Mins"));
        QVERIFY(!w.cmbEventType->isVisible());
        QCOMPARE(focused(), w.lstEvents);

        const EventRow untouched = w.row(6);
        clickCell(w.lstEvents, 6, frmEvents::ColType);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Escape); // closes the open list
        press(Qt::Key_Escape); // ends the choice
        QCOMPARE(w.row(6), untouched);
        QVERIFY(!w.cmbEventType->isVisible());
        QVERIFY(w.lstEvents->isEnabled());
        QCOMPARE(focused(), w.lstEvents);
    }

    // After a type cell was clicked and the events downloaded again, an action cell's box
    // takes the keyboard: typed text, Enter, Ctrl+W and the action editor's own keys.
    void actionSequenceByKeyboard()
    {
        Scheduler s;
        QVERIFY(s.f.started);
        QVERIFY(s.f.site->Connect());
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        frmEvents &w = s.window;
        clickCell(w.lstEvents, 4, frmEvents::ColType);
        QVERIFY(s.download());

        clickCell(w.lstActionsEN, 4, frmEvents::ColSequence);
        QVERIFY(w.txtCell->isVisible());
        QCOMPARE(focused(), w.txtCell);
        type(QStringLiteral("pause for 2 sec(s) then log meters"));
        press(Qt::Key_Return);
        QVERIFY(!w.txtCell->isVisible());
        QCOMPARE(w.row(4).actions, QStringLiteral("Pause for 2 sec(s), Log Meters"));
        QCOMPARE(focused(), w.lstActionsEN);

        clickCell(w.lstActionsEN, 4, frmEvents::ColSequence);
        QCOMPARE(focused(), w.txtCell);
        press(Qt::Key_End);
        press(Qt::Key_W, Qt::ControlModifier);
        frmEventSub &wizard = *w.eventSub;
        QVERIFY(wizard.isVisible());
        QTRY_COMPARE(focused(), wizard.cmbActType);
        type(QStringLiteral("c")); // Close Relay
        press(Qt::Key_Tab);
        QCOMPARE(focused(), wizard.cmbChanNum);
        press(Qt::Key_Down); // Chan 1
        press(Qt::Key_Tab);
        press(Qt::Key_Down); // Lower
        press(Qt::Key_Tab);
        QCOMPARE(focused(), wizard.txtActPause);
        type(QStringLiteral("2"));
        press(Qt::Key_Return);
        QVERIFY(!wizard.isVisible());
        QTRY_COMPARE(focused(), w.txtCell);
        QCOMPARE(w.txtCell->text(),
                 QStringLiteral("Pause for 2 sec(s), Log Meters, Close Lower Relay on Ch 1 for 2 sec(s),"));
        press(Qt::Key_Return);
        QCOMPARE(w.row(4).actions,
                 QStringLiteral("Pause for 2 sec(s), Log Meters, Close Lower Relay on Ch 1 for 2 sec(s)"));
        QVERIFY(w.row(4).checked);
        QVERIFY(w.lstActionsEN->isEnabled());
        QVERIFY(w.lstEvents->isEnabled());
    }
};

KORVO_TEST(EventsEditingTest)
#include "tst_eventsediting.moc"
