/*
 * Builds the bytes of one message from an OutgoingMail. The constructor normalizes the body into
 * lines and picks the transfer encoding once, and every output method reads that choice. smtpBody
 * serves the SMTP DATA phase with CR LF ends and dot-stuffing, while localMessage serves the local
 * mail system with LF ends. The composer holds a reference to the mail, so the mail must outlive
 * it.
 */
#include "MailComposer.h"

#include "MailHeader.h"
#include "Program.h"

#include <QRegularExpression>
#include <QUuid>

namespace {

// A host name is outside text too: only the characters a domain may hold go into a header.
QString domainOf(const QString &hostName)
{
    // Every character other than letters, digits, dot and hyphen is dropped, so "my host_1"
    // becomes "myhost1". A name left empty falls back to localhost, so the Message-ID keeps a part
    // after the '@'.
    QString domain = hostName;
    domain.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]")));
    return domain.isEmpty() ? QStringLiteral("localhost") : domain;
}

// Only a plain subtype word: the caller's text ends up inside the Content-Type line.
QString subtypeOf(const QString &subtype)
{
    // The pattern is static, so it is compiled once. Anything but one word, such as "html; x=y",
    // falls back to plain.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9.+-]+$"));
    return word.match(subtype).hasMatch() ? subtype : QStringLiteral("plain");
}

// QuotedPrintable breaks out of the switch to the final return, which also serves any value
// outside the enum.
QByteArray transferEncoding(MailComposer::BodyEncoding encoding)
{
    switch (encoding) {
    case MailComposer::BodyEncoding::SevenBit:
        return "7bit";
    case MailComposer::BodyEncoding::EightBit:
        return "8bit";
    case MailComposer::BodyEncoding::QuotedPrintable:
        break;
    }
    return "quoted-printable";
}

} // namespace

MailComposer::MailComposer(const OutgoingMail &mail, const QDateTime &now, const QString &hostName, bool eightBitPath)
    : m_mail(mail), m_now(now), m_hostName(hostName)
{
    QByteArray body = m_mail.body.toUtf8();
    // CR LF and lone CR both become LF before the split. One trailing newline is dropped so that
    // it leaves no empty last line: "a\r\nb\n" gives the lines "a" and "b", and an empty body
    // gives one empty line.
    body.replace("\r\n", "\n");
    body.replace('\r', '\n');
    if (body.endsWith('\n'))
        body.chop(1);
    m_rawLines = body.split('\n');

    // Length is counted in UTF-8 bytes after normalizing. Any line over MaxLineBytes (998) forces
    // quoted-printable, even on an 8-bit path.
    const bool longLine = std::any_of(m_rawLines.begin(), m_rawLines.end(),
                                      [](const QByteArray &l) { return l.size() > MaxLineBytes; });
    const bool eightBit = std::any_of(body.begin(), body.end(), [](char c) { return uchar(c) >= 0x80; });
    // Quoted-printable wins over both other cases. Non-ASCII bytes go as they are only when
    // eightBitPath is true; with neither condition the default SevenBit stays.
    if (longLine || (eightBit && !eightBitPath))
        m_encoding = BodyEncoding::QuotedPrintable;
    else if (eightBit)
        m_encoding = BodyEncoding::EightBit;
}

QByteArray MailComposer::headerBlock() const
{
    // Each call creates a new UUID, so two calls give two different Message-IDs.
    const QByteArrayList fields = {
        MailHeader::mailbox("From", OutgoingMail::singleLine(m_mail.senderName),
                            OutgoingMail::singleLine(m_mail.senderEmail)),
        MailHeader::addressList("To", m_mail.recipients),
        MailHeader::unstructured("Subject", OutgoingMail::singleLine(m_mail.subject)),
        "Date: " + m_now.toString(Qt::RFC2822Date).toLatin1(),
        "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' + domainOf(m_hostName).toLatin1()
            + '>',
        QByteArray("X-Mailer: ") + Program::Title,
        "Mime-Version: 1.0",
        "Content-Type: text/" + subtypeOf(m_mail.contentSubtype).toLatin1() + ";\tcharset=utf-8",
        "Content-Transfer-Encoding: " + transferEncoding(m_encoding),
    };
    // The join puts CR LF between fields. The final pair ends the last field and adds the empty
    // line that separates header from body.
    return fields.join("\r\n") + "\r\n\r\n";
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
        // Printable ASCII other than '=' goes literally, and so does a blank or tab unless it is
        // the line's last byte. Every other byte becomes '=' and two uppercase hex digits: 0xC3
        // gives "=C3", '=' gives "=3D" and a final blank gives "=20".
        if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last))
            piece = QByteArray(1, char(c));
        else
            piece = '=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        // 75 leaves room for the soft-break '=', so each emitted line is at most 76 characters. A
        // piece is never split, so an "=XX" triple stays whole. An empty input line still yields
        // one empty output line.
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
    // Each line is encoded on its own, so a source line may become several soft-broken lines while
    // the hard line breaks stay where they were.
    if (m_encoding != BodyEncoding::QuotedPrintable)
        return m_rawLines;
    QList<QByteArray> encoded;
    for (const QByteArray &line : m_rawLines)
        encoded << encodeQuotedPrintable(line);
    return encoded;
}

QByteArray MailComposer::smtpBody() const
{
    QByteArray out;
    for (const QByteArray &line : bodyLines()) {
        // The check runs on the encoded lines, since quoted-printable leaves '.' literal; ".x"
        // goes out as "..x".
        if (line.startsWith('.'))
            out += '.';
        out += line + "\r\n";
    }
    return out;
}

QByteArray MailComposer::localMessage() const
{
    QByteArray out = headerBlock();
    // The header's CR LF become LF, the separating empty line included; the body lines get no
    // dot-stuffing.
    out.replace("\r\n", "\n");
    for (const QByteArray &line : bodyLines())
        out += line + '\n';
    return out;
}
