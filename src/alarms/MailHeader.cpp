#include "MailHeader.h"

namespace MailHeader {

namespace {

bool isPlainAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// A text goes out as it is when a reader would see it unchanged: printable ASCII, no word too
// long to fold, and nothing that a decoder would take for an encoded word.
bool travelsAsItIs(const QString &text)
{
    if (!isPlainAscii(text) || text.contains(QLatin1String("=?")))
        return false;
    const QStringList words = text.split(QLatin1Char(' '));
    return std::all_of(words.begin(), words.end(), [](const QString &w) { return w.size() <= MaxLineLength - 10; });
}

// The field from its parts, a blank between each two; a line that would grow past the limit
// breaks before the next part (the break unfolds to the blank it replaces).
QByteArray folded(const QByteArray &name, const QByteArrayList &parts)
{
    QByteArray out = name + ':';
    qsizetype lineLength = out.size();
    bool first = true;
    for (const QByteArray &part : parts) {
        if (!first && !part.isEmpty() && lineLength + 1 + part.size() > MaxLineLength) {
            out += "\r\n";
            lineLength = 0;
        }
        out += ' ' + part;
        lineLength += 1 + part.size();
        first = false;
    }
    return out;
}

QString quoted(const QString &text)
{
    QString q = text;
    q.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    q.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

QByteArrayList encodedWords(const QString &text)
{
    QByteArrayList words;
    QByteArray chunk;
    auto flush = [&] {
        if (!chunk.isEmpty())
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (const char32_t c : text.toUcs4()) {
        const QByteArray bytes = QString::fromUcs4(&c, 1).toUtf8();
        if (chunk.size() + bytes.size() > MaxWordBytes)
            flush();
        chunk += bytes;
    }
    flush();
    return words;
}

QByteArray unstructured(const QByteArray &name, const QString &text)
{
    if (travelsAsItIs(text))
        return folded(name, text.toLatin1().split(' '));
    return folded(name, encodedWords(text));
}

QByteArray mailbox(const QByteArray &name, const QString &displayName, const QString &address)
{
    const QByteArray angle = '<' + address.toUtf8() + '>';
    if (isPlainAscii(displayName))
        return folded(name, {quoted(displayName).toLatin1(), angle});
    return folded(name, encodedWords(displayName) << angle);
}

QByteArray addressList(const QByteArray &name, const QStringList &addresses)
{
    QByteArrayList parts;
    for (qsizetype i = 0; i < addresses.size(); ++i)
        parts << '<' + addresses.at(i).toUtf8() + '>' + (i + 1 < addresses.size() ? "," : "");
    return folded(name, parts);
}

} // namespace MailHeader
