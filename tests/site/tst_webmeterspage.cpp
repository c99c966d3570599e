/*
 * Tests WebMetersPage against one sample page that has numbers, text, repeated elements, comments,
 * entities, CDATA and channels. It checks what the getters, channels() and toPollAnswer() return
 * for it. Further tests check that only eight channels are read, and that empty, malformed,
 * cut-short, two-rooted or too-deeply nested input is refused. A refused load must also leave an
 * already loaded page empty. Nesting that stays within MaxDepth must still be read.
 */
#include "TestRegistry.h"
#include "WebMetersPage.h"

#include <QTest>

// Reading the unit's XML pages: what the site asks of a page, and pages no unit sends.
class TestWebMetersPage : public QObject
{
    Q_OBJECT

    static QByteArray nested(int depth, const QByteArray &inner = "1")
    {
        // Wraps `inner` in `depth` levels of <a>: for example nested(3) gives
        // "<a><a><a>1</a></a></a>".
        return QByteArray("<a>").repeated(depth) + inner + QByteArray("</a>").repeated(depth);
    }

private slots:
    void readsWhatTheSiteAsks()
    {
        WebMetersPage page;
        QVERIFY(page.load("<?xml version=\"1.0\"?>\n<meters><curmtr> 2 </curmtr><gr>3</gr>"
                          "<stats>5<!-- lamps --></stats><rel1>&#65;</rel1><rel2>x</rel2>"
                          "<chan><name>Tank <b>A</b></name><value>1.5</value><x><value>9</value></x></chan>"
                          "<chan><value><![CDATA[2&5]]></value><name/></chan>"
                          "<gr>4</gr><stack>7</stack></meters>"));
        QVERIFY(!page.isEmpty());
        QCOMPARE(page.currentGroup(false), 2);
        QCOMPARE(page.currentGroup(true), -1);
        QVERIFY(page.holdsReadings());
        QCOMPARE(page.number(QStringLiteral("gr")), 3);
        // numbers() collects every gr in document order, while number() returned only the first
        // one (3).
        QCOMPARE(page.numbers(QStringLiteral("gr")), (QList<int>{3, 4}));
        // rel2 holds "x", which is not a number, so the given fallback -9 comes back.
        QCOMPARE(page.number(QStringLiteral("rel2"), -9), -9);
        QCOMPARE(page.text(QStringLiteral("rel1")), QStringLiteral("A"));
        // An element that is absent yields a null string, not an error.
        QCOMPARE(page.text(QStringLiteral("missing")), QString());

        const auto channels = page.channels();
        QCOMPARE(channels.size(), 2);
        // An element's text includes its descendants'; a channel's fields are its own children.
        QCOMPARE(channels[0].name, QStringLiteral("Tank A"));
        QCOMPARE(channels[0].value, QStringLiteral("1.5"));
        // CDATA content comes through as literal text, so the ampersand needs no escaping.
        QCOMPARE(channels[1].value, QStringLiteral("2&5"));
        QCOMPARE(channels[1].name, QString());
        // A relay byte that is not a number counts as 0.
        QCOMPARE(page.toPollAnswer("12:00"), QByteArray("k1.5,2&5,\x05,\x00\x00,\x07,12:00,\x00", 23));
    }

    void atMostEightChannels()
    {
        WebMetersPage page;
        // Twelve channel elements are offered and the count is expected to stop at eight.
        QVERIFY(page.load("<m>" + QByteArray("<chan><value>1</value></chan>").repeated(12) + "</m>"));
        QCOMPARE(page.channels().size(), 8);
    }

    void refusesWhatIsNotAPage_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("blank") << QByteArray(" \r\n");
        QTest::newRow("not XML") << QByteArray("Server busy");
        QTest::newRow("cut short") << QByteArray("<m><gr>1</gr>");
        QTest::newRow("two roots") << QByteArray("<m/><n/>");
        // MaxDepth + 1 levels of <a>: exactly one level beyond what is accepted.
        QTest::newRow("one level too deep") << nested(WebMetersPage::MaxDepth + 1);
        QTest::newRow("a hundred thousand levels") << nested(100000);
        // A million unclosed opens is both far too deep and never ends.
        QTest::newRow("deep and never closed") << QByteArray("<a>").repeated(1000000);
    }

    void refusesWhatIsNotAPage()
    {
        QFETCH(QByteArray, text);
        WebMetersPage page;
        // A good page is loaded first so the test shows that a failed load clears it rather than
        // keeping the old contents.
        QVERIFY(page.load("<m><gr>1</gr></m>"));
        QVERIFY(!page.load(text));
        QVERIFY(page.isEmpty());
        QCOMPARE(page.number(QStringLiteral("gr"), -1), -1);
        QVERIFY(page.channels().isEmpty());
    }

    void nestingUpToTheLimitIsRead()
    {
        WebMetersPage page;
        // MaxDepth - 1 levels of <a> plus the gr element inside them make exactly MaxDepth levels,
        // the deepest accepted.
        QVERIFY(page.load(nested(WebMetersPage::MaxDepth - 1, "<gr>6</gr>")));
        QCOMPARE(page.number(QStringLiteral("gr")), 6);
    }
};

KORVO_TEST(TestWebMetersPage)
#include "tst_webmeterspage.moc"
