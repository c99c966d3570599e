#include "MailComposer.h"

#include "Program.h"

#include <QRegularExpression>
#include <QUuid>

namespace {

// A host name is outside text too: only the characters a domain may hold go into a header.
QString domainOf(const QString &hostName)
{
    QString domain = hostName;
    domain.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]")));
    return domain.isEmpty() ? QStringLiteral("localhost") : domain;
}

// Only a plain subtype word: the caller's text ends up inside the Content-Type line.
QString subtypeOf(const QString &subtype)
{
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9.+-]+$"));
    return word.match(subtype).hasMatch() ? subtype : QStringLiteral("plain");
}

} // namespace

MailComposer::MailComposer(const OutgoingMail &mail, const QDateTime &now, const QString &hostName)
    : m_mail(mail), m_now(now), m_hostName(hostName)
{}

QByteArray MailComposer::headerBlock() const
{
    QStringList lines;
    lines << QStringLiteral("From: ") + m_mail.senderDisplay();
    for (const QString &recipient : m_mail.recipients)
        lines << QStringLiteral("To: <") + OutgoingMail::singleLine(recipient) + QLatin1Char('>');
    lines << QStringLiteral("Subject: ") + OutgoingMail::singleLine(m_mail.subject)
          << QStringLiteral("Date: ") + m_now.toString(Qt::RFC2822Date)
          << QStringLiteral("Message-ID: <%1@%2>")
                 .arg(QUuid::createUuid().toString(QUuid::WithoutBraces), domainOf(m_hostName))
          << QStringLiteral("X-Mailer: ") + QLatin1String(Program::Title) << QStringLiteral("Mime-Version: 1.0")
          << QStringLiteral("Content-Type: text/") + subtypeOf(m_mail.contentSubtype)
            + QStringLiteral(";\tcharset=utf-8")
          // The body goes out as the UTF-8 the header declares, unchanged, unless a line of it is
          // longer than SMTP carries.
          << (quotedPrintable() ? QStringLiteral("Content-Transfer-Encoding: quoted-printable")
                                : QStringLiteral("Content-Transfer-Encoding: 8bit"));
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n")).toUtf8();
}

QList<QByteArray> MailComposer::rawLines() const
{
    QByteArray body = m_mail.body.toUtf8();
    body.replace("\r\n", "\n");
    body.replace('\r', '\n');
    if (body.endsWith('\n'))
        body.chop(1);
    return body.split('\n');
}

bool MailComposer::quotedPrintable() const
{
    const QList<QByteArray> lines = rawLines();
    return std::any_of(lines.begin(), lines.end(), [](const QByteArray &l) { return l.size() > MaxLineBytes; });
}

namespace {

// One line in quoted-printable form: lines of at most 76 characters, the soft breaks ending in "=".
QList<QByteArray> encodeQuotedPrintable(const QByteArray &line)
{
    QList<QByteArray> out;
    QByteArray current;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const uchar c = uchar(line.at(i));
        const bool last = i == line.size() - 1;
        QByteArray piece;
        if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last))
            piece = QByteArray(1, char(c));
        else
            piece = '=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        if (current.size() + piece.size() > 75) {
            out << current + '=';
            current.clear();
        }
        current += piece;
    }
    out << current;
    return out;
}

} // namespace

QList<QByteArray> MailComposer::bodyLines() const
{
    const QList<QByteArray> lines = rawLines();
    if (!quotedPrintable())
        return lines;
    QList<QByteArray> encoded;
    for (const QByteArray &line : lines)
        encoded << encodeQuotedPrintable(line);
    return encoded;
}

QByteArray MailComposer::smtpBody() const
{
    QByteArray out;
    for (const QByteArray &line : bodyLines()) {
        if (line.startsWith('.'))
            out += '.';
        out += line + "\r\n";
    }
    return out;
}

QByteArray MailComposer::localMessage() const
{
    QByteArray out = headerBlock();
    out.replace("\r\n", "\n");
    for (const QByteArray &line : bodyLines())
        out += line + '\n';
    return out;
}
