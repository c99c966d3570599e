/*
 * Serves the unit's web interface. answer routes GET pages to an authorisation step, an
 * authorisation XML page, a meter-group request, the meter XML and control commands. State carries
 * across requests: auth stores the access level that auth.xml and meters.xml use. meters.spi
 * stores the group and whether labels were asked for, then starts a timer. meters.xml shows
 * NotReady in place of the group number until prepareMs has passed since then. Control requests
 * become the unit's own request bytes for SimUnit::handle.
 */
#include "WebPages.h"

#include "HttpRequest.h"
#include "KorvoCommands.h"
#include "SimUnit.h"

#include <QXmlStreamWriter>

using namespace KorvoCmd;

namespace {

const char *const UnitNames[] = {"Percent", "Degrees", "Volts", "Amps", "Watts",
                                 "Millivolts", "Milliamps", "Milliwatts", "Kilovolts", "Kilowatts"};

WebPages::Response plain(int status, const QByteArray &text)
{
    return {status, "text/plain", text};
}

// A small non-negative number from a request parameter, -1 when it is none.
int numberParam(const HttpRequest &request, const char *name, int highest)
{
    // A missing parameter has empty text, which toInt rejects. With highest 255, "300" and "-1"
    // also give -1.
    bool ok = false;
    const int value = request.query.value(QLatin1String(name)).toInt(&ok);
    return ok && value >= 0 && value <= highest ? value : -1;
}

// Writes into its own buffer. The constructor opens the document and a response root element.
// finish closes every open element and returns the buffer as a 200 text/xml answer, so callers
// only pair open with close for inner elements.
class XmlPage
{
public:
    XmlPage()
        : m_writer(&m_body)
    {
        m_writer.writeStartDocument();
        m_writer.writeStartElement(QStringLiteral("response"));
    }
    void element(const QString &name, const QString &text) { m_writer.writeTextElement(name, text); }
    void element(const QString &name, int value) { element(name, QString::number(value)); }
    void open(const QString &name) { m_writer.writeStartElement(name); }
    void close() { m_writer.writeEndElement(); }
    WebPages::Response finish()
    {
        m_writer.writeEndDocument();
        return {200, "text/xml", m_body};
    }

private:
    // The buffer is declared before the writer, so it already exists when the writer is given its
    // address.
    QByteArray m_body;
    QXmlStreamWriter m_writer;
};

} // namespace

WebPages::WebPages(SimUnit &unit, int prepareMs)
    : m_unit(unit)
    , m_prepareMs(prepareMs)
{
}

WebPages::Response WebPages::answer(const HttpRequest &request)
{
    if (request.method != "GET")
        return plain(405, "Only GET is served");
    if (request.page == QLatin1String("auth.spi"))
        return auth(request);
    if (request.page == QLatin1String("auth.xml"))
        return authXml();
    if (request.page == QLatin1String("meters.spi"))
        return prepare(request);
    if (request.page == QLatin1String("meters.xml"))
        return metersXml();
    if (request.page == QLatin1String("control.spi"))
        return control(request);
    return plain(404, "No such page");
}

int WebPages::levelOf(const HttpRequest &request) const
{
    // A missing pw gives an empty code; a level below 0 means access is denied.
    return m_unit.accessLevel(request.query.value(QStringLiteral("pw")).toLatin1());
}

WebPages::Response WebPages::auth(const HttpRequest &request)
{
    // A failed attempt overwrites any earlier level, so meters.xml then refuses as well.
    m_level = levelOf(request);
    return m_level < 0 ? plain(403, "Access denied") : plain(200, "OK");
}

WebPages::Response WebPages::authXml() const
{
    XmlPage page;
    // auth is sent as the level plus one, so a denied level of -1 reads 0. gr is the highest group
    // number.
    page.element(QStringLiteral("auth"), m_level + 1);
    page.element(QStringLiteral("gr"), m_unit.groups() - 1);
    return page.finish();
}

WebPages::Response WebPages::prepare(const HttpRequest &request)
{
    if (levelOf(request) < 0)
        return plain(403, "Access denied");
    const bool labels = request.query.contains(QStringLiteral("lblreq"));
    // When lblreq is present it alone names the group, even if mtrreq is also given. Valid groups
    // run from 0 to groups() - 1.
    const int group = numberParam(request, labels ? "lblreq" : "mtrreq", m_unit.groups() - 1);
    if (group < 0)
        return plain(400, "No such group");
    m_group = group;
    m_labels = labels;
    // A second request restarts the wait.
    m_preparing.start();
    return plain(200, "OK");
}

WebPages::Response WebPages::metersXml() const
{
    if (m_level < 0)
        return plain(403, "Access denied");
    const UnitMemory &memory = m_unit.memory();
    const UnitVariant &v = memory.variant();
    UnitChannels &channels = m_unit.channels();
    // Before any meters.spi the timer is invalid, and the page counts as ready.
    const bool ready = !m_preparing.isValid() || m_preparing.elapsed() >= m_prepareMs;

    XmlPage page;
    page.element(m_labels ? QStringLiteral("curlbl") : QStringLiteral("curmtr"), ready ? m_group : NotReady);
    page.element(QStringLiteral("expcnt"), m_unit.groups() - 1);
    // Group g covers channels 8g to 8g + 7, so group 2 gives channels 16 to 23.
    for (int c = m_group * 8; c < m_group * 8 + 8; ++c) {
        page.open(QStringLiteral("chan"));
        page.element(QStringLiteral("name"), memory.label(v.meterLabels, c, v.meterLabelLength));
        // A unit without a unit index per meter measures in volts.
        const int unitIndex = v.meterUnitIndex.exists() ? memory.byte(v.meterUnitIndex, c) : 2;
        // Indexes of 10 and above fall back to Volts; a byte still at 0xFF (255) shows as Volts.
        page.element(QStringLiteral("unit"), QLatin1String(UnitNames[unitIndex < 10 ? unitIndex : 2]));
        if (m_labels) {
            page.element(QStringLiteral("stat"), memory.label(v.statusLabels, c, 16));
            page.element(QStringLiteral("raise"), memory.label(v.relayLabels, c, 16));
            page.element(QStringLiteral("lower"), memory.label(v.relayLabels, c, 16));
        } else {
            // Values go out with two decimals, so 12.3456 becomes 12.35.
            page.element(QStringLiteral("value"), QString::number(double(channels.meter(c)), 'f', 2));
            page.element(QStringLiteral("stat"), channels.led(c) ? 1 : 0);
            page.element(QStringLiteral("raise"), channels.raise(c) ? 1 : 0);
            page.element(QStringLiteral("lower"), channels.lower(c) ? 1 : 0);
        }
        page.close();
    }
    // On a Korvo (8 bytes), group 1 reads lrest from byte 1 and rrest from byte 5. On an LM6 (1
    // byte), half is 0 and rrest is always 0.
    const int half = v.relayRestrictBytes / 2;
    page.element(QStringLiteral("lrest"), memory.byte(v.relayRestrict, m_group));
    page.element(QStringLiteral("rrest"), half > 0 ? memory.byte(v.relayRestrict, half + m_group) : 0);
    page.element(QStringLiteral("stats"), channels.ledByte(m_group));
    page.element(QStringLiteral("rel1"), channels.lowerByte(m_group));
    page.element(QStringLiteral("rel2"), channels.raiseByte(m_group));
    // The program reads as many alarm entries as this number says.
    const QList<UnitAlarms::Entry> &alarms = m_unit.alarms().newStack();
    page.element(QStringLiteral("stack"), int(alarms.size()));
    // Bytes 0 to 3 are read unchecked, so the group's bitmaps must hold at least four bytes.
    const QByteArray active = m_unit.alarms().activeBitmaps(m_group);
    page.element(QStringLiteral("actmc"), quint8(active.at(0)));
    page.element(QStringLiteral("actmw"), quint8(active.at(1)));
    page.element(QStringLiteral("actsc"), quint8(active.at(2)));
    page.element(QStringLiteral("actsw"), quint8(active.at(3)));
    for (int i = 0; i < alarms.size(); ++i) {
        // Entries count down: with three entries they are numbered 3, 2, 1 in stack order.
        page.element(QStringLiteral("aid"), int(alarms.size()) - i);
        page.element(QStringLiteral("ach"), alarms[i].channel);
        page.element(QStringLiteral("anum"), alarms[i].type);
    }
    return page.finish();
}

WebPages::Response WebPages::control(const HttpRequest &request)
{
    const QByteArray code = request.query.value(QStringLiteral("pw")).toLatin1();
    if (m_unit.accessLevel(code) < 0)
        return plain(403, "Access denied");
    const QString command = request.query.value(QStringLiteral("ctrlcmd"));
    const int param = numberParam(request, "ctrlparam1", 255);
    if (param < 0)
        return plain(400, "ctrlparam1 is a number from 0 to 255");
    // The unit request starts with the same code, ended by a 0 byte, so handle gets the code the
    // web request carried.
    QByteArray unitRequest = code + '\0';
    if (command == QLatin1String("C") || command == QLatin1String("O")) {
        // Relay n: the lower side of channel n / 2 when n is even, the raise side when odd.
        unitRequest += char(param % 2 ? RaiseRelay : LowerRelay);
        // Example: param 5 gives RaiseRelay on channel 2.
        unitRequest += char(param / 2);
        unitRequest += char(command == QLatin1String("C") ? RelayPressed : RelayReleased);
    } else if (command == QLatin1String("A")) {
        // 255 acknowledges every alarm; any other number is sent after MoveAlarmToSaved.
        if (param == 255)
            unitRequest += char(AcknowledgeAllAlarms);
        else
            unitRequest.append(char(MoveAlarmToSaved)).append(char(param));
    } else {
        return plain(400, "ctrlcmd is C, O or A");
    }
    const SimUnit::Answer answer = m_unit.handle(unitRequest, true);
    // An empty body, whatever its cause, becomes a 503.
    if (answer.body.isEmpty())
        return plain(503, "The unit did not answer");
    return plain(200, answer.body);
}
