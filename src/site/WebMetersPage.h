#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QList>
#include <QString>

// What the unit's web server says in its XML pages (meters.xml, auth.xml): the group the page
// describes, per channel its reading or its labels, the lamp and relay bits, the relay
// restrictions, the alarm counter, the chassis count and the access level granted.
class WebMetersPage
{
public:
    // The group value the unit reports while it is still preparing the page.
    static constexpr int NotReady = 120;

    struct Channel
    {
        QString name, value, stat, unit, raise, lower;
    };

    // False (and an empty page) when the text is not XML.
    bool load(const QByteArray &text);
    bool isEmpty() const { return m_doc.documentElement().isNull(); }

    // The number in the first element of that name; `fallback` when there is none.
    int number(const QString &tag, int fallback = 0) const;
    // The numbers of every element of that name, in page order (0 for one that is not a number).
    QList<int> numbers(const QString &tag) const;
    QString text(const QString &tag) const;

    // A page prepared by a readings request; one prepared by a labels request holds no readings.
    bool holdsReadings() const { return number(QStringLiteral("curmtr"), -1) >= 0; }
    int currentGroup(bool labelMode) const { return number(labelMode ? QStringLiteral("curlbl") : QStringLiteral("curmtr"), -1); }
    QList<Channel> channels() const;

    // The page in the layout of a serial poll answer: "k", the eight readings, the lamp byte,
    // the two relay bytes, the alarm counter, the given clock text and a zero flags byte.
    QByteArray toPollAnswer(const QByteArray &clock) const;

private:
    QDomDocument m_doc;
};
