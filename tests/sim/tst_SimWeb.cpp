/*
 * Exercises a simulated unit's web interface at four levels: HttpRequest parsing single heads,
 * HttpRequestBuffer joining heads split across reads, WebPages answering parsed requests through
 * the Module helper, and a WebServer answering over real local sockets. Each Module builds its own
 * SimUnit and WebPages, so log-in state carries from one get() to the next within a test but never
 * between Modules. Pages beyond auth.xml need an earlier auth.spi log-in, so tests log in first.
 * The exchange helper writes one request and collects everything until the server closes the
 * connection.
 */
#include "HttpRequest.h"
#include "HttpRequestBuffer.h"
#include "KorvoCommands.h"
#include "SimRequest.h"
#include "SimUnit.h"
#include "TestRegistry.h"
#include "WebServer.h"

#include <QDomDocument>
#include <QTcpSocket>
#include <QTest>

using namespace KorvoCmd;
using SimRequest::MasterCode;

namespace {

// Starts from SimRequest's factory settings and sets the first computer code to "reader", which
// the tests use to log in at the lower access level (auth 1) and which the control page refuses.
FactorySettings factory()
{
    FactorySettings f = SimRequest::factory(2);
    f.computerCodes[0] = QStringLiteral("reader");
    return f;
}

// The unit's web module, asked directly as the server would.
struct Module
{
    // prepareMs goes to WebPages: with 60000 a group request is still gathering when read back,
    // while the default 0 gives ready readings at once. pages is declared after unit, so unit is
    // built before pages is given it.
    explicit Module(int prepareMs = 0)
        : unit(UnitVariant::korvo(), factory(), 9)
        , pages(unit, prepareMs)
    {
    }

    // Wraps the target in a minimal GET head with a Host line. If parsing fails, the result is
    // status 0 with empty fields, so a test sees 0 and never a page's status.
    WebPages::Response get(const QByteArray &target)
    {
        HttpRequest request;
        if (HttpRequest::parse("GET /" + target + " HTTP/1.1\r\nHost: unit\r\n\r\n", &request)
            != HttpRequest::Parse::Complete)
            return {0, {}, {}};
        return pages.answer(request);
    }
    // The text of the first element `name` of an XML page, or of its nth occurrence.
    QString element(const QByteArray &target, const QString &name, int n = 0)
    {
        // The setContent result is not checked. If the body is not XML or has fewer than n+1 such
        // elements, item(n) is a null node and text() is empty, so the comparison fails without a
        // crash.
        QDomDocument doc;
        doc.setContent(get(target).body);
        return doc.elementsByTagName(name).item(n).toElement().text();
    }

    SimUnit unit;
    WebPages pages;
};

// One HTTP exchange over a real socket: everything the server sends until it closes.
QByteArray exchange(quint16 port, const QByteArray &bytes)
{
    // Reads are collected through readyRead and only after the write, but qWaitFor runs the event
    // loop, so no data arrives before the connection is made.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // Both timeouts return marker text instead of a reply, so callers checking
    // startsWith("HTTP/...") fail.
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000))
        return "<no connection>";
    socket.write(bytes);
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000))
        return "<not closed>";
    // Bytes still buffered when the close is seen are appended, so the reply is complete.
    return received + socket.readAll();
}

} // namespace

// Tests run in the order the slots are declared, and each sets up its own unit or server.
class TestSimWeb : public QObject
{
    Q_OBJECT
private slots:
    void parsesRequestLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("pw");
        using P = HttpRequest::Parse;
        // Query parameters follow '?'. The pw value is read with the key "pw".
        QTest::newRow("query after ?") << QByteArray("GET /auth.spi?pw=40617395&pwstat=p HTTP/1.1\r\n\r\n")
                                       << int(P::Complete) << "auth.spi" << "40617395";
        // A '&' straight after the page name, with no '?', still ends the page name, so the page
        // is auth.xml and there is no pw.
        QTest::newRow("time stamp straight after the page")
            << QByteArray("GET /auth.xml&timestamp=20261212210000 HTTP/1.0\r\n\r\n") << int(P::Complete) << "auth.xml" << "";
        // The page name is lower-cased to "meters.spi", and the key PW is found as "pw". The value
        // is percent-decoded: %26 becomes '&' and %20 becomes a space, giving "a&b c". A bare
        // "\n\n" also ends the head.
        QTest::newRow("percent-encoded code") << QByteArray("GET /Meters.SPI?PW=a%26b%20c HTTP/1.1\n\n")
                                              << int(P::Complete) << "meters.spi" << "a&b c";
        // Without a blank line the result is Incomplete, not Bad, so more bytes may still arrive.
        QTest::newRow("head not ended") << QByteArray("GET /auth.xml HTTP/1.1\r\nHost: x\r\n") << int(P::Incomplete) << "" << "";
        QTest::newRow("not http") << QByteArray("HELLO\r\n\r\n") << int(P::Bad) << "" << "";
        QTest::newRow("no leading slash") << QByteArray("GET auth.xml HTTP/1.1\r\n\r\n") << int(P::Bad) << "" << "";
        QTest::newRow("binary method") << QByteArray("G\x01T / HTTP/1.1\r\n\r\n") << int(P::Bad) << "" << "";
        // MaxHead+10 bytes with no line end give TooLarge, not Incomplete.
        QTest::newRow("endless head") << QByteArray(HttpRequest::MaxHead + 10, 'a') << int(P::TooLarge) << "" << "";
    }

    void parsesRequestLines()
    {
        // page and pw are compared only for Complete results, because failed parses leave them
        // unset.
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        QFETCH(QString, page);
        QFETCH(QString, pw);
        HttpRequest request;
        QCOMPARE(int(HttpRequest::parse(bytes, &request)), result);
        if (result == int(HttpRequest::Parse::Complete)) {
            QCOMPARE(request.page, page);
            QCOMPARE(request.query.value(QStringLiteral("pw")), pw);
        }
    }

    // The same bytes get the same answer however the reads cut them, and only one answer.
    void buffersRequestsAcrossReads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("cut");
        QTest::addColumn<int>("result");
        using P = HttpRequest::Parse;
        // Row one: fullHead is MaxHead-2 bytes plus "\r\n\r\n", so MaxHead+2 in total. The cut
        // after MaxHead+1 bytes leaves only the final "\n" for the second read.
        const QByteArray line("GET /auth.xml HTTP/1.1\r\nX: ");
        // Heads that end just within the limit, the first read stopping inside their end.
        const QByteArray fullHead = line + QByteArray(HttpRequest::MaxHead - 2 - line.size(), 'a');
        QTest::newRow("end of head across the limit") << fullHead + "\r\n\r\n" << int(fullHead.size() + 3) << int(P::Complete);
        // bareHead is MaxHead bytes and ends with "\n\n". Row three adds one more 'a' before the
        // end and turns Complete into TooLarge, so the limit falls exactly between these two rows.
        const QByteArray bareHead = line + QByteArray(HttpRequest::MaxHead - line.size(), 'a');
        QTest::newRow("bare end of head across the limit") << bareHead + "\n\n" << int(bareHead.size() + 1) << int(P::Complete);
        QTest::newRow("end of head one past the limit") << bareHead + "a\n\n" << int(bareHead.size() + 2) << int(P::TooLarge);
        QTest::newRow("request line split") << QByteArray("GET /auth.xml HTTP/1.1\r\n\r\n") << 5 << int(P::Complete);
        // The cut at 3 falls inside "HELLO", so the first read gives no answer and the second
        // gives Bad. The GET that follows in the same bytes is never answered.
        QTest::newRow("malformed") << QByteArray("HELLO\r\n\r\nGET / HTTP/1.1\r\n\r\n") << 3 << int(P::Bad);
    }

    void buffersRequestsAcrossReads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, cut);
        QFETCH(int, result);
        HttpRequest whole;
        // The whole bytes are parsed in one go first, so both paths are held to the same result.
        QCOMPARE(int(HttpRequest::parse(bytes, &whole)), result);

        HttpRequestBuffer buffer;
        HttpRequest request;
        const std::optional<HttpRequest::Parse> first = buffer.add(bytes.left(cut), &request);
        const std::optional<HttpRequest::Parse> second = buffer.add(bytes.mid(cut), &request);
        // An empty optional means the buffer still waits. Exactly one of the two reads must
        // produce the answer.
        QVERIFY(first.has_value() != second.has_value());
        // Whichever read answered supplies the result. The Incomplete fallback is reached only if
        // neither did, which the check above already fails.
        QCOMPARE(int(first.value_or(second.value_or(HttpRequest::Parse::Incomplete))), result);
        QVERIFY(buffer.answered());
        // Once answered, the buffer ignores further bytes, so a connection gets one reply even if
        // a valid request follows.
        QVERIFY(!buffer.add("GET / HTTP/1.1\r\n\r\n", &request).has_value());
        if (result == int(HttpRequest::Parse::Complete))
            QCOMPARE(request.page, whole.page);
    }

    void logsInWithAnAccessCode()
    {
        Module m;
        // Before any log-in, auth reports 0 while gr is already readable.
        QCOMPARE(m.element("auth.xml", QStringLiteral("auth")), QStringLiteral("0"));
        QCOMPARE(m.element("auth.xml", QStringLiteral("gr")), QStringLiteral("2"));
        QCOMPARE(m.get("meters.xml").status, 403);  // nothing before a log-in
        QCOMPARE(m.get("auth.spi?pw=reader&pwstat=p").status, 200);
        // The reader code gives auth 1 and the master code gives 4. A trailing timestamp on
        // auth.xml does not change the page.
        QCOMPARE(m.element("auth.xml&timestamp=20261212210000", QStringLiteral("auth")), QStringLiteral("1"));
        QCOMPARE(m.get("auth.spi?pw=" + MasterCode + "&pwstat=p").status, 200);
        QCOMPARE(m.element("auth.xml", QStringLiteral("auth")), QStringLiteral("4"));
        // A wrong code is refused with 403 and also drops the current log-in back to auth 0.
        QCOMPARE(m.get("auth.spi?pw=wrong&pwstat=p").status, 403);
        QCOMPARE(m.element("auth.xml", QStringLiteral("auth")), QStringLiteral("0"));
        // %00x decodes to the master code followed by a NUL and 'x'. This is refused, so the whole
        // decoded value is compared, not just the part before the NUL.
        QCOMPARE(m.get("auth.spi?pw=" + MasterCode + "%00x&pwstat=p").status, 403);
    }

    void showsReadingsAndLabelsOfAGroup()
    {
        // With prepareMs 60000, curmtr reads 0 before any request and 120 while the requested
        // group is still gathering.
        Module m(60000);
        m.get("auth.spi?pw=" + MasterCode + "&pwstat=p");
        QCOMPARE(m.element("meters.xml", QStringLiteral("curmtr")), QStringLiteral("0"));  // group 0 at start
        QCOMPARE(m.get("meters.spi?pw=" + MasterCode + "&mtrreq=1").status, 200);
        QCOMPARE(m.element("meters.xml", QStringLiteral("curmtr")), QStringLiteral("120"));  // gathering

        Module ready;
        // The meter value, lower state and a critical alarm are set on channel 9 before log-in.
        // The readings below show them: value and lower are read at their second occurrence (n =
        // 1), and the alarm appears as aid 1, ach 9, anum 4.
        ready.unit.channels().setMeter(9, 42.5f);
        ready.unit.channels().setLower(9, true);
        ready.unit.alarms().raise({9, UnitAlarms::MeterHighCritical});
        ready.get("auth.spi?pw=" + MasterCode + "&pwstat=p");
        ready.get("meters.spi?pw=" + MasterCode + "&mtrreq=1");
        QCOMPARE(ready.element("meters.xml", QStringLiteral("curmtr")), QStringLiteral("1"));
        // The value 42.5f is shown with two decimals.
        QCOMPARE(ready.element("meters.xml", QStringLiteral("value"), 1), QStringLiteral("42.50"));
        QCOMPARE(ready.element("meters.xml", QStringLiteral("lower"), 1), QStringLiteral("1"));
        QCOMPARE(ready.element("meters.xml", QStringLiteral("rel1")), QStringLiteral("2"));
        QCOMPARE(ready.element("meters.xml", QStringLiteral("expcnt")), QStringLiteral("2"));
        QCOMPARE(ready.element("meters.xml", QStringLiteral("stack")), QStringLiteral("1"));
        QCOMPARE(ready.element("meters.xml", QStringLiteral("aid")), QStringLiteral("1"));
        QCOMPARE(ready.element("meters.xml", QStringLiteral("ach")), QStringLiteral("9"));
        QCOMPARE(ready.element("meters.xml", QStringLiteral("anum")), QStringLiteral("4"));

        // A label request is answered by the same meters.xml, with curlbl echoing the group asked
        // for.
        ready.get("meters.spi?pw=" + MasterCode + "&lblreq=2");
        QCOMPARE(ready.element("meters.xml", QStringLiteral("curlbl")), QStringLiteral("2"));
        QCOMPARE(ready.element("meters.xml", QStringLiteral("name")), QStringLiteral("Meter 17"));
        QCOMPARE(ready.element("meters.xml", QStringLiteral("unit")), QStringLiteral("Volts"));
        QCOMPARE(ready.element("meters.xml", QStringLiteral("stat")), QStringLiteral("Status 17"));

        QCOMPARE(ready.get("meters.spi?pw=" + MasterCode + "&mtrreq=3").status, 400);  // no such chassis
        // An unknown code is refused even after an earlier master log-in.
        QCOMPARE(ready.get("meters.spi?pw=nobody&mtrreq=0").status, 403);
    }

    void controlsRelaysAndAlarmsWithTheUnitsChecks()
    {
        Module m;
        // Control replies are one-letter bodies: "k" when the unit accepted the command and "l"
        // when it refused. The unit's own raise and lower calls confirm the effect: raise(1)
        // succeeds after command C and fails after command O.
        QCOMPARE(m.get("control.spi?pw=" + MasterCode + "&ctrlcmd=C&ctrlparam1=3").body, QByteArray("k"));
        QVERIFY(m.unit.channels().raise(1));
        QCOMPARE(m.get("control.spi?pw=" + MasterCode + "&ctrlcmd=O&ctrlparam1=3").body, QByteArray("k"));
        QVERIFY(!m.unit.channels().raise(1));
        // The reader code logs in but may not control, so channel 1 stays as it was and lower(1)
        // fails.
        QCOMPARE(m.get("control.spi?pw=reader&ctrlcmd=C&ctrlparam1=2").body, QByteArray("l"));  // a Reader may not
        QVERIFY(!m.unit.channels().lower(1));
        QCOMPARE(m.get("control.spi?pw=bad&ctrlcmd=C&ctrlparam1=2").status, 403);
        // An out-of-range parameter or an unknown command gives 400, not an "l" body.
        QCOMPARE(m.get("control.spi?pw=" + MasterCode + "&ctrlcmd=C&ctrlparam1=999").status, 400);
        QCOMPARE(m.get("control.spi?pw=" + MasterCode + "&ctrlcmd=Z&ctrlparam1=1").status, 400);

        m.unit.alarms().raise({0, UnitAlarms::StatusWarning});
        m.unit.alarms().raise({1, UnitAlarms::StatusWarning});
        // With two alarms raised, A with parameter 0 leaves savedCount at 1. A with 255 then
        // leaves no new alarms.
        QCOMPARE(m.get("control.spi?pw=" + MasterCode + "&ctrlcmd=A&ctrlparam1=0").body, QByteArray("k"));
        QCOMPARE(m.unit.alarms().savedCount(), 1);
        QCOMPARE(m.get("control.spi?pw=" + MasterCode + "&ctrlcmd=A&ctrlparam1=255").body, QByteArray("k"));
        QCOMPARE(m.unit.alarms().newCount(), 0);
        QCOMPARE(m.get("nothing.htm").status, 404);
    }

    void serverSurvivesMalformedRequests()
    {
        SimUnit unit(UnitVariant::korvo(), factory(), 1);
        // Listening on port 0 lets the system choose a free port, which is read back with port().
        WebServer server(unit, 0);
        QString error;
        QVERIFY2(server.listen(0, &error), qPrintable(error));
        const quint16 port = server.port();
        // The length 16 is given explicitly because the bytes contain a NUL, where a plain
        // C-string constructor would stop.
        QVERIFY(exchange(port, QByteArray("\x16\x03\x01\x02\x00garbage\r\n\r\n", 16)).startsWith("HTTP/1.0 400"));
        // 20000 bytes with no line end exceed the head limit and get 431. Every error reply starts
        // with an HTTP/1.0 status line and ends with the server closing the connection.
        QVERIFY(exchange(port, QByteArray(20000, 'A')).startsWith("HTTP/1.0 431"));
        QVERIFY(exchange(port, "POST /control.spi HTTP/1.1\r\n\r\n").startsWith("HTTP/1.0 405"));
        {
            QTcpSocket half;  // a request that never ends, left behind
            half.connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(QTest::qWaitFor([&] { return half.state() == QAbstractSocket::ConnectedState; }, 5000));
            // Only part of a request line is written and flushed before the socket goes out of
            // scope. The exchange that follows shows the server still answers a new client.
            half.write("GET /auth.x");
            half.flush();
        }
        const QByteArray page = exchange(port, "GET /auth.xml&timestamp=20261212210000 HTTP/1.1\r\n\r\n");
        QVERIFY2(page.startsWith("HTTP/1.0 200 OK\r\n"), page.constData());
        QVERIFY(page.contains("<auth>0</auth>"));
        QVERIFY(page.contains("Content-Type: text/xml"));
    }
};

KORVO_TEST(TestSimWeb)
#include "tst_SimWeb.moc"
