#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

// What the unit's web server says in its XML pages (meters.xml, auth.xml): the group the page
// describes, per channel its reading or its labels, the lamp and relay bits, the relay
// restrictions, the alarm counter, the chassis count and the access level granted.
//
// The page is read once into a flat list of its elements, each with the span of the page's text
// it holds, so that neither reading nor asking recurses per nesting level; a page nested deeper
// than any real page is refused.
class WebMetersPage
{
public:
    // The group value the unit reports while it is still preparing the page.
    static constexpr int NotReady = 120;
    // A unit's pages nest three levels; this leaves room for any reasonable page.
    static constexpr int MaxDepth = 64;

    struct Channel
    {
        QString name, value, stat, unit, raise, lower;
    };

    // False (and an empty page) when the text is not XML or nests deeper than MaxDepth.
    bool load(const QByteArray &text);
    bool isEmpty() const { return m_elements.empty(); }

    // The number in the first element of that name; `fallback` when there is none.
    int number(const QString &tag, int fallback = 0) const;
    // The numbers of every element of that name, in page order (0 for one that is not a number).
    QList<int> numbers(const QString &tag) const;
    // The text within the first element of that name, its descendants' text included, trimmed.
    QString text(const QString &tag) const;

    // A page prepared by a readings request; one prepared by a labels request holds no readings.
    bool holdsReadings() const { return number(QStringLiteral("curmtr"), -1) >= 0; }
    int currentGroup(bool labelMode) const { return number(labelMode ? QStringLiteral("curlbl") : QStringLiteral("curmtr"), -1); }
    QList<Channel> channels() const;

    // The page in the layout of a serial poll answer: "k", the eight readings, the lamp byte,
    // the two relay bytes, the alarm counter, the given clock text and a zero flags byte.
    QByteArray toPollAnswer(const QByteArray &clock) const;

private:
    struct Element
    {
        QString name;
        // The element's text is m_text[textBegin, textEnd).
        qsizetype textBegin = 0;
        qsizetype textEnd = 0;
        // The elements after this one up to lastDescendant are inside it.
        std::size_t lastDescendant = 0;
        int depth = 0;
    };

    QString textOf(const Element &e) const { return m_text.mid(e.textBegin, e.textEnd - e.textBegin).trimmed(); }
    const Element *first(const QString &tag) const;
    // The first child element of that name of the element at `parent`.
    const Element *firstChild(std::size_t parent, const QString &tag) const;

    std::vector<Element> m_elements;
    QString m_text;
};
