#include "WebMetersPage.h"

#include <QDomElement>
#include <QDomNodeList>

bool WebMetersPage::load(const QByteArray &text)
{
    m_doc = QDomDocument();
    if (text.trimmed().isEmpty())
        return false;
    const auto result = m_doc.setContent(text);
    if (!result) {
        m_doc = QDomDocument();
        return false;
    }
    return true;
}

QString WebMetersPage::text(const QString &tag) const
{
    const QDomNodeList nodes = m_doc.elementsByTagName(tag);
    return nodes.isEmpty() ? QString() : nodes.at(0).toElement().text().trimmed();
}

int WebMetersPage::number(const QString &tag, int fallback) const
{
    bool ok = false;
    const int value = text(tag).toInt(&ok);
    return ok ? value : fallback;
}

QList<int> WebMetersPage::numbers(const QString &tag) const
{
    QList<int> list;
    const QDomNodeList nodes = m_doc.elementsByTagName(tag);
    for (int i = 0; i < nodes.size(); ++i)
        list << nodes.at(i).toElement().text().trimmed().toInt();
    return list;
}

QList<WebMetersPage::Channel> WebMetersPage::channels() const
{
    QList<Channel> list;
    const QDomNodeList nodes = m_doc.elementsByTagName(QStringLiteral("chan"));
    for (int i = 0; i < nodes.size() && i < 8; ++i) {
        const QDomElement e = nodes.at(i).toElement();
        auto child = [&e](const char *tag) { return e.firstChildElement(QLatin1String(tag)).text().trimmed(); };
        list << Channel{child("name"), child("value"), child("stat"), child("unit"), child("raise"), child("lower")};
    }
    return list;
}

QByteArray WebMetersPage::toPollAnswer(const QByteArray &clock) const
{
    QList<QByteArray> readings;
    for (const Channel &c : channels())
        readings << c.value.toLatin1();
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
