#pragma once

#include "ContainerHeader.h"
#include "ContainerVersion.h"

#include <QByteArray>
#include <QString>
#include <functional>

class Program;
class QIODevice;

// The enciphered file container: header record, version record, a random seed R, a check value
// and the body, enciphered 16 bytes at a time with MD5 digests of the key text and a counter.
//
// The counter text of c is the key text, the separator ":" and c in decimal ("key:-6"). The
// separator is part of the file format: changing it makes every existing file unreadable.
namespace modMD5Shell {

inline constexpr char CounterSeparator = ':';

// Called after each block with the fraction of the body done (0 to 1).
using Progress = std::function<void(double fraction)>;

// The MD5 digest of text in keystream mode 1; in mode 0 the digest's upper-case hex digits
// re-paired from the second digit on (the last byte is the last digit alone); empty for any
// other mode.
QByteArray HASH(const QByteArray &text, int mode);

// Byte-wise exclusive or; empty when the lengths differ.
QByteArray XorStrings(const QByteArray &a, const QByteArray &b);

QByteArray CounterText(const QByteArray &key, qint32 counter);

// A fresh seed, 0 to 2^31 - 1.
qint32 NewSeed();

// Writes the whole container for the plain content read from `plain`. False when the version's
// keystream mode is not 0 or 1, or a device fails.
bool WriteContainer(QIODevice &plain, QIODevice &target, const QByteArray &key, const ContainerHeader &header,
                    const ContainerVersion &version, qint32 seed, const Progress &progress = {});

enum class ReadResult {
    Ok,
    NotAContainer, // the source ends before the check value
    WrongKey,      // the check value does not match: wrong key, separator or mode, or a damaged check value
    WriteFailed,
};

// Reads a container and writes its plain content to `plain`; nothing is written unless the check
// value matches. The header and version records are returned when asked for, whatever the result.
ReadResult ReadContainer(QIODevice &source, QIODevice &plain, const QByteArray &key, ContainerHeader *header = nullptr,
                         ContainerVersion *version = nullptr, const Progress &progress = {});

// File forms. The target is written whole or not at all; errors go to the error log.
bool EncMD5(Program &program, const QString &sourcePath, const QString &targetPath, const QString &keyText,
            const ContainerHeader &header, const ContainerVersion &version, const Progress &progress = {});
bool DecMD5(Program &program, const QString &sourcePath, const QString &targetPath, const QString &keyText,
            const Progress &progress = {});

} // namespace modMD5Shell
