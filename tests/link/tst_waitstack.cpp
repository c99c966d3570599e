#include "RetiredObjects.h"
#include "TestRegistry.h"
#include "modWait.h"

#include <QPointer>
#include <QTest>
#include <QTimer>
#include <optional>

// Waits nest: whatever runs inside one wait may start another. A wait that already has what it
// waited for says so while the waits above it finish, and what is retired meanwhile is freed
// from the outermost event loop only.
class WaitStackTest : public QObject
{
    Q_OBJECT
private slots:
    void aFinishedWaitUnderneathIsSeenUntilItReturns()
    {
        bool seenInside = false;
        bool seenBeforeRelease = true;
        std::optional<modWait::Loop> outer(std::in_place);
        QTimer outerDone;
        outerDone.setSingleShot(true);
        outer->quitOn(&outerDone, &QTimer::timeout);
        // Inside the outer wait a second one starts; the outer one's end comes while it runs.
        QTimer::singleShot(0, this, [&] {
            seenBeforeRelease = modWait::unwinding();
            outerDone.start(10);
            modWait::Wait(60);
            seenInside = modWait::unwinding();
        });
        outer->exec();
        outer.reset();
        QVERIFY(!seenBeforeRelease);
        QVERIFY(seenInside);
        QVERIFY(!modWait::unwinding());
        QCOMPARE(modWait::depth(), 0);
    }

    void retiredObjectsGoOnlyFromTheOutermostLoop()
    {
        RetiredObjects retired;
        QPointer<QObject> object = new QObject;
        bool aliveInsideWait = false;
        QTimer::singleShot(0, this, [&] {
            retired.retire(std::unique_ptr<QObject>(object.data()));
            modWait::Wait(50);
            aliveInsideWait = !object.isNull();
        });
        // Back-to-back waits leave hardly a moment between them; the object still goes once
        // the last of them returns.
        for (int i = 0; i < 5; ++i)
            modWait::Wait(20);
        QVERIFY(aliveInsideWait);
        QTRY_VERIFY(object.isNull());
        QCOMPARE(retired.count(), 0);
    }
};

KORVO_TEST(WaitStackTest)
#include "tst_waitstack.moc"
