/*
 * Reads and writes the sound definition file as three length-prefixed Latin-1 records. Each record
 * is a section tag followed by its text: the last folder, the label entries joined by the entry
 * separator, and the file list. parse walks the records in order and sorts each one by the first
 * bracketed tag it holds. read and write add file access to parse and encode, and put "Unable to
 * access PATH." in front of any error.
 */
#include "SoundDefinitionFile.h"

#include <QFile>
#include <QSaveFile>

namespace SoundDefinitionFile {

namespace {

// A 16-bit length field holds the length minus one, so 0xFFFF describes the longest record,
// 0x10000 characters.
constexpr int LongestRecord = 0x10000;

const QString LastDirTag = QStringLiteral("[LastDir]");
const QString LabelsTag = QStringLiteral("[SNDLabels]");
const QString FilesTag = QStringLiteral("[SNDFiles]");

QString accessError(const QString &path, const QString &why)
{
    return QStringLiteral("Unable to access ") + path + QStringLiteral(". ") + why;
}

// Every character must fit in one byte, so toLatin1 loses nothing. The length is written minus
// one, so a 5-character text is stored as bytes 04 00 followed by the five characters.
bool appendRecord(QByteArray &out, const QString &text, QString *error)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) {
            *error = QStringLiteral("The character \"%1\" in \"%2\" cannot be stored in a sound definition file.")
                         .arg(c, text.left(80));
            return false;
        }
    }
    // An empty text would need a length of -1, so it is refused along with texts that are too
    // long.
    if (text.isEmpty() || text.size() > LongestRecord) {
        *error = QStringLiteral("The sound definition list is too long to store (%1 characters in one record, "
                                "at most %2).")
                     .arg(text.size())
                     .arg(LongestRecord);
        return false;
    }
    const int v = int(text.size()) - 1;
    // The low byte comes first; the longest record, 0x10000 characters, is written with the length
    // bytes FF FF.
    out.append(char(v & 0xFF)).append(char(v >> 8)).append(text.toLatin1());
    return true;
}

} // namespace

std::optional<SoundDefinitions> parse(const QByteArray &bytes, QString *error)
{
    SoundDefinitions d;
    bool labelsRead = false;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 2) {
            *error = QStringLiteral("The sound definition file ends inside a record's length.");
            return std::nullopt;
        }
        // The bytes 04 00 give a length of 5, and FF FF gives 0x10000.
        const int length = quint8(bytes[at]) + 256 * quint8(bytes[at + 1]) + 1;
        at += 2;
        if (bytes.size() - at < length) {
            *error = QStringLiteral("The sound definition file is damaged: a record of %1 bytes runs past the end "
                                    "of the file.")
                         .arg(length);
            return std::nullopt;
        }
        const QString record = QString::fromLatin1(bytes.mid(at, length));
        at += length;
        // A record that is a single NUL character carries nothing and is passed over.
        if (record == QString(QChar(0)))
            continue;
        // The section tag is the first text in square brackets.
        const qsizetype open = record.indexOf(QLatin1Char('['));
        const qsizetype close = open < 0 ? -1 : record.indexOf(QLatin1Char(']'), open);
        // A record with no complete bracketed tag is ignored, not refused.
        if (close < 0)
            continue;
        const QString tag = record.mid(open, close - open + 1);
        // The tag is cut out and the text on both sides is joined, so "[LastDir]C:\x" gives
        // "C:\x".
        const QString text = record.left(open) + record.mid(close + 1);
        if (tag == LastDirTag) {
            d.lastDir = text;
        } else if (tag == LabelsTag) {
            // When several label records appear, the last one wins; an empty one counts as no
            // labels.
            labelsRead = !text.isEmpty();
            d.labelEntries = text.split(SoundDefinitions::EntrySeparator);
        } else if (tag == FilesTag) {
            d.files = text.split(SoundDefinitions::EntrySeparator);
        }
    }
    // The file list only means something through the label entries' indexes, so without labels
    // both lists are dropped and the caller falls back to default labels.
    if (!labelsRead) {
        d.labelEntries.clear();
        d.files.clear();
    }
    return d;
}

std::optional<QByteArray> encode(const SoundDefinitions &d, QString *error)
{
    QString files;
    for (const QString &f : d.files)
        files += f + SoundDefinitions::EntrySeparator;
    QByteArray out;
    // The records are written in a fixed order: LastDir, then Labels, then Files. The first one
    // refused stops encoding, and its reason is left in error.
    if (!appendRecord(out, LastDirTag + d.lastDir, error)
        || !appendRecord(out, LabelsTag + d.labelEntries.join(SoundDefinitions::EntrySeparator), error)
        || !appendRecord(out, FilesTag + files, error))
        return std::nullopt;
    return out;
}

std::optional<SoundDefinitions> read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = accessError(path, file.errorString());
        return std::nullopt;
    }
    QString why;
    auto d = parse(file.readAll(), &why);
    if (!d)
        *error = accessError(path, why);
    return d;
}

bool write(const QString &path, const SoundDefinitions &definitions, QString *error)
{
    QString why;
    const auto bytes = encode(definitions, &why);
    if (!bytes) {
        *error = accessError(path, why);
        return false;
    }
    QSaveFile file(path);
    // Until commit succeeds the target file stays as it was; a short write or a failed commit
    // reports QSaveFile's error.
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
        *error = accessError(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace SoundDefinitionFile
