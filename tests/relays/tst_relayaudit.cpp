#include "AuditTrail.h"
#include "RelayOperation.h"
#include "SiteOnPty.h"
#include "TestRegistry.h"

#include <QTest>

namespace {

struct CollectedTrail : AuditTrail
{
    void append(const AuditEntry &entry) override { entries.push_back(entry); }
    std::vector<AuditEntry> entries;
};

// A connected Controller's relays on a line whose answers the test gives, with the records kept.
struct Fixture
{
    Fixture()
    {
        s.site->setAccessLevel(1);
        s.site->ChangeStatus(Site::Connected);
        s.program().setAuditTrail(&trail);
        s.program().currentUser = QStringLiteral("op");
    }
    ~Fixture() { s.program().setAuditTrail(nullptr); }
    SiteOnPty s;
    CollectedTrail trail;
    std::unique_ptr<RelayOperation> ops = std::make_unique<RelayOperation>(s.program(), *s.site);
};

} // namespace

// What the relays' audit records say when the unit answers only in part, when the line goes
// down with commands still queued, and when the control goes with a press never released.
class RelayAuditRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void aPulseCarriesBothAnswers()
    {
        Fixture f;
        f.s.answers = {QByteArray("k")}; // the press is taken, the release goes unanswered
        QVERIFY(f.ops->press(2, RelayOperation::LowerButton, 0, RelayOperation::Momentary));
        QVERIFY(f.ops->release(2, RelayOperation::LowerButton));
        QTRY_COMPARE(f.trail.entries.size(), size_t(1));
        const AuditEntry &e = f.trail.entries[0];
        QCOMPARE(e.user, QStringLiteral("op"));
        QCOMPARE(e.level, 1);
        QCOMPARE(e.action, QStringLiteral("Relay pulse"));
        QVERIFY2(e.parameters.startsWith(QStringLiteral("channel 3 lower, held ")), qPrintable(e.parameters));
        QCOMPARE(e.result, QStringLiteral("1 OK; release 0 no answer"));
    }

    void aLostLineWritesWhatWaitedAndHoldsNothingBack()
    {
        Fixture f;
        QVERIFY(f.ops->press(0, RelayOperation::RaiseButton, 0, RelayOperation::Momentary));
        QVERIFY(f.ops->release(0, RelayOperation::RaiseButton));
        f.s.site->ChangeStatus(Site::Disconnected);
        QCOMPARE(f.trail.entries.size(), size_t(1));
        QCOMPARE(f.trail.entries[0].action, QStringLiteral("Relay pulse"));
        QCOMPARE(f.trail.entries[0].result, QStringLiteral("no answer"));

        f.s.site->ChangeStatus(Site::Connected);
        f.s.answerAlways("k");
        QVERIFY(f.ops->press(4, RelayOperation::RaiseButton, 0, 0)); // a latch shown open closes
        QTRY_COMPARE(f.trail.entries.size(), size_t(2));
        QCOMPARE(f.trail.entries[1].action, QStringLiteral("Relay latch close"));
        QCOMPARE(f.trail.entries[1].parameters, QStringLiteral("channel 5 raise"));
        QCOMPARE(f.trail.entries[1].result, QStringLiteral("1 OK"));
    }

    void aPressNeverReleasedIsKeptWhenTheControlGoes()
    {
        Fixture f;
        f.s.answerAlways("k");
        QVERIFY(f.ops->press(1, RelayOperation::RaiseButton, 0, RelayOperation::Momentary));
        QTest::qWait(300);
        QVERIFY(f.trail.entries.empty());
        f.ops.reset();
        QCOMPARE(f.trail.entries.size(), size_t(1));
        QCOMPARE(f.trail.entries[0].action, QStringLiteral("Relay press"));
        QCOMPARE(f.trail.entries[0].result, QStringLiteral("1 OK"));
    }
};

KORVO_TEST(RelayAuditRecordsTest)
#include "tst_relayaudit.moc"
