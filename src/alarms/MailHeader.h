#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Header fields as they travel: 7-bit text, lines of at most 78 characters where the content
// allows a break, texts outside ASCII as encoded words (UTF-8, Base64), so that any reader
// decodes them to the text that was given.
namespace MailHeader {

constexpr int MaxLineLength = 78;

// "Name: text" for free text such as a subject. Each returned field has no line end of its own.
QByteArray unstructured(const QByteArray &name, const QString &text);
// "Name: display <address>": the display name quoted when it is ASCII, encoded words otherwise.
QByteArray mailbox(const QByteArray &name, const QString &displayName, const QString &address);
// "Name: <a>, <b>": every address in one field.
QByteArray addressList(const QByteArray &name, const QStringList &addresses);

// The text as encoded words, each whole characters of at most MaxWordBytes bytes of UTF-8.
QByteArrayList encodedWords(const QString &text);
constexpr int MaxWordBytes = 39; // 52 Base64 characters: a word of 64 fits any folded line

} // namespace MailHeader
