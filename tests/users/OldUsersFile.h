/*
 * Builds an old-style users file in memory through a little-endian QDataStream. The constructor
 * writes a header of seven length-prefixed text fields, then the account count and twelve zero
 * bytes. Each account call appends one record: name, password and creator as Base64 text fields,
 * with the level and creation value between and after them. raw appends arbitrary bytes, and bytes
 * returns everything written so far. Callers chain account and raw in the order the file should
 * hold them, and nothing checks that the count matches the records.
 */
#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QString>

// Writes a users file the way installations of the old kind did: passwords in the clear
// (Base64 only). Built byte by byte here, independently of the code under test.
class OldUsersFile
{
public:
    OldUsersFile(const QByteArray &signature, const QByteArray &securityKey, qint32 count)
        : m_out(&m_bytes, QIODevice::WriteOnly)
    {
        m_out.setByteOrder(QDataStream::LittleEndian);
        m_out.setFloatingPointPrecision(QDataStream::DoublePrecision);
        for (const QByteArray &field : {signature, QByteArray(), QByteArray("12/11/2026 09:00:00"),
                                        QByteArray("ident"), QByteArray("notice"), securityKey.toBase64(),
                                        QByteArray()})
            text(field);
        m_out << count;
        m_out.writeRawData(QByteArray(12, '\0').constData(), 12);
    }

    OldUsersFile &account(const QByteArray &name, const QByteArray &password, qint16 level,
                          const QByteArray &creator, double created)
    {
        text(name.toBase64());
        text(password.toBase64());
        m_out << level;
        text(creator.toBase64());
        m_out << created;
        return *this;
    }

    OldUsersFile &raw(const QByteArray &bytes)
    {
        m_out.writeRawData(bytes.constData(), int(bytes.size()));
        return *this;
    }

    QByteArray bytes() const { return m_bytes; }

private:
    // Each text field is a 16-bit little-endian byte count followed by the bytes themselves, so
    // "ident" becomes 05 00 and then its five bytes.
    void text(const QByteArray &bytes)
    {
        m_out << quint16(bytes.size());
        m_out.writeRawData(bytes.constData(), int(bytes.size()));
    }

    QByteArray m_bytes;
    QDataStream m_out;
};

inline constexpr char OldSignature[] = "| KORVO-8: DO NOT MANIPULATE USER/PW SETTINGS BELOW |";
