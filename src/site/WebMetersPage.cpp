/*
 * Parses an XML page once into a flat, page-ordered list of elements plus one string holding all
 * their text, then answers lookups by scanning that list. Each element records where its text
 * starts and ends in the shared string, its depth and the index of its last descendant, so a
 * subtree is one contiguous index range. The lookups depend on load() having succeeded. channels()
 * and toPollAnswer() are built on the tag lookups.
 */
#include "WebMetersPage.h"

#include <QXmlStreamReader>

bool WebMetersPage::load(const QByteArray &text)
{
    // Clearing first means a failed load leaves an empty page rather than the previous one.
    m_elements.clear();
    m_text.clear();
    if (text.trimmed().isEmpty())
        return false;

    QXmlStreamReader reader(text);
    std::vector<std::size_t> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (int(open.size()) >= MaxDepth) {
                // After an error the reader reports atEnd, so the loop stops here.
                reader.raiseError(QStringLiteral("nested too deeply"));
                break;
            }
            // Both ends start at the current text length; the end is set on closing, so the span
            // also covers its descendants' text.
            m_elements.push_back(Element{reader.qualifiedName().toString(), m_text.size(), m_text.size(), 0, int(open.size())});
            open.push_back(m_elements.size() - 1);
            break;
        case QXmlStreamReader::EndElement: {
            Element &closed = m_elements[open.back()];
            closed.textEnd = m_text.size();
            // The newest element is the last one opened inside this one, or this one itself: in
            // <a><b/><c/></a>, a gets 2 and b gets 1.
            closed.lastDescendant = m_elements.size() - 1;
            open.pop_back();
            break;
        }
        case QXmlStreamReader::Characters:
            // Text outside the root element is only white space, which belongs to no element.
            if (!open.empty())
                m_text += reader.text();
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || m_elements.empty()) {
        m_elements.clear();
        m_text.clear();
        return false;
    }
    return true;
}

const WebMetersPage::Element *WebMetersPage::first(const QString &tag) const
{
    for (const Element &e : m_elements) {
        if (e.name == tag)
            return &e;
    }
    return nullptr;
}

const WebMetersPage::Element *WebMetersPage::firstChild(std::size_t parent, const QString &tag) const
{
    const int childDepth = m_elements[parent].depth + 1;
    // Only indexes inside the parent's subtree are scanned, and the depth test keeps grandchildren
    // out.
    for (std::size_t i = parent + 1; i <= m_elements[parent].lastDescendant; ++i) {
        if (m_elements[i].depth == childDepth && m_elements[i].name == tag)
            return &m_elements[i];
    }
    return nullptr;
}

QString WebMetersPage::text(const QString &tag) const
{
    const Element *e = first(tag);
    return e ? textOf(*e) : QString();
}

int WebMetersPage::number(const QString &tag, int fallback) const
{
    bool ok = false;
    // A missing element gives empty text, which fails toInt and yields the fallback.
    const int value = text(tag).toInt(&ok);
    return ok ? value : fallback;
}

QList<int> WebMetersPage::numbers(const QString &tag) const
{
    QList<int> list;
    for (const Element &e : m_elements) {
        if (e.name == tag)
            list << textOf(e).toInt();
    }
    return list;
}

QList<WebMetersPage::Channel> WebMetersPage::channels() const
{
    QList<Channel> list;
    // Returns at most eight channels: the first eight chan elements in page order.
    for (std::size_t i = 0; i < m_elements.size() && list.size() < 8; ++i) {
        if (m_elements[i].name != QLatin1String("chan"))
            continue;
        auto child = [this, i](const char *tag) {
            const Element *e = firstChild(i, QLatin1String(tag));
            return e ? textOf(*e) : QString();
        };
        list << Channel{child("name"), child("value"), child("stat"), child("unit"), child("raise"), child("lower")};
    }
    return list;
}

QByteArray WebMetersPage::toPollAnswer(const QByteArray &clock) const
{
    QList<QByteArray> readings;
    for (const Channel &c : channels())
        readings << c.value.toLatin1();
    // A missing or non-numeric tag gives 0; larger values keep only their low eight bits, so 300
    // becomes 44.
    auto byteOf = [this](const char *tag) { return char(quint8(number(QLatin1String(tag)))); };
    QByteArray answer = "k" + readings.join(',');
    answer += ',';
    answer += byteOf("stats");
    answer += ',';
    answer += byteOf("rel1");
    answer += byteOf("rel2");
    answer += ',';
    answer += byteOf("stack");
    answer += ',' + clock + ',';
    answer += '\0';
    return answer;
}
