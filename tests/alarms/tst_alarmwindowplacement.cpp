#include "AlarmWindowPlacement.h"
#include "TestRegistry.h"

#include <QTest>

// The alarm window takes the screen's width and stays off the main window's commands: beside the
// main window where the screen leaves room, else over the part of it that holds no commands.
class AlarmWindowPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void placement_data()
    {
        QTest::addColumn<QRect>("mainFrame");
        QTest::addColumn<QRect>("mainControls");
        QTest::addColumn<QRect>("expected");
        // The screen's usable area is 1000 x 800 under a 30 px panel; the window wants 160, at least 100.
        QTest::newRow("no main window: the bottom of the screen")
            << QRect() << QRect() << QRect(0, 670, 1000, 160);
        QTest::newRow("room below the main window")
            << QRect(0, 30, 1000, 500) << QRect(0, 60, 1000, 60) << QRect(0, 670, 1000, 160);
        QTest::newRow("some room below, less than wanted")
            << QRect(0, 30, 1000, 680) << QRect(0, 60, 1000, 60) << QRect(0, 710, 1000, 120);
        QTest::newRow("room only above")
            << QRect(0, 300, 1000, 530) << QRect(0, 330, 1000, 60) << QRect(0, 30, 1000, 160);
        QTest::newRow("no room, commands at the top: over the lower part")
            << QRect(100, 80, 800, 720) << QRect(100, 110, 800, 60) << QRect(0, 670, 1000, 160);
        QTest::newRow("no room, commands low: over the upper part")
            << QRect(0, 30, 1000, 800) << QRect(0, 690, 1000, 60) << QRect(0, 30, 1000, 160);
        QTest::newRow("commands fill top and bottom: just under them")
            << QRect(0, 30, 1000, 800) << QRect(0, 60, 1000, 700) << QRect(0, 760, 1000, 70);
    }

    void placement()
    {
        QFETCH(QRect, mainFrame);
        QFETCH(QRect, mainControls);
        QFETCH(QRect, expected);
        AlarmWindowPlacement p;
        p.available = QRect(0, 30, 1000, 800);
        p.mainFrame = mainFrame;
        p.mainControls = mainControls;
        p.wantedHeight = 160;
        p.minimumHeight = 100;
        const QRect frame = p.frame();
        QCOMPARE(frame, expected);
        QVERIFY(p.available.contains(frame));
        QVERIFY(!frame.intersects(mainControls));
    }
};

KORVO_TEST(AlarmWindowPlacementTest)
#include "tst_alarmwindowplacement.moc"
