/*
 * Reads and extends the "Ports" section of the options file. Every query calls entries(), which
 * reads the file again, so results always reflect the file as it is now. assign() returns the
 * number a path already has, or writes the lowest free number for it.
 */
#include "PortTable.h"

#include "IniFile.h"

#include <QRegularExpression>

PortTable::PortTable(QString optionsFile) : m_optionsFile(std::move(optionsFile)) {}

QMap<int, QString> PortTable::entries() const
{
    // Accepts COM followed by one to three digits with no leading zero, in any case. "COM07" gives
    // no match, so its number is 0 and the entry is skipped.
    static const QRegularExpression portKey(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString section = QLatin1String(Section);
    QMap<int, QString> table;
    for (const QString &key : ReadIniKeys(section, m_optionsFile)) {
        const QRegularExpressionMatch match = portKey.match(key.trimmed());
        const int number = match.hasMatch() ? match.captured(1).toInt() : 0;
        // Numbers above 255 are dropped. When the same number appears twice in the file's key
        // order, the first key wins.
        if (number < 1 || number > MaxPort || table.contains(number))
            continue;
        const QString path = ReadIniValue(section, key, m_optionsFile).trimmed();
        // Only an absolute device path counts. A relative path or an empty value leaves the number
        // free.
        if (path.startsWith(QLatin1Char('/')))
            table.insert(number, path);
    }
    return table;
}

QString PortTable::device(int number) const
{
    // Gives an empty string for a number that has no entry.
    return entries().value(number);
}

int PortTable::numberOf(const QString &path) const
{
    const QMap<int, QString> table = entries();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        // The path must match exactly, including case, with no normalising.
        if (it.value() == path)
            return it.key();
    }
    return 0;
}

int PortTable::assign(const QString &path, const QSet<int> &reserved) const
{
    // Reading cuts a value to MaxIniValueLength characters, so a longer path would never read back
    // equal to itself and could not be found again.
    if (!path.startsWith(QLatin1Char('/')) || path.size() > MaxIniValueLength)
        return 0;
    const QMap<int, QString> table = entries();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.value() == path)
            return it.key();
    }
    // With {1, 2, 4} kept and {3} reserved, the path gets 5.
    for (int number = 1; number <= MaxPort; ++number) {
        if (table.contains(number) || reserved.contains(number))
            continue;
        const bool written = WriteIniValue(QLatin1String(Section), QStringLiteral("COM%1").arg(number), path,
                                           m_optionsFile)
            == 1;
        // Only the lowest free number is tried. If the write fails, the result is 0 and no higher
        // number is attempted.
        return written ? number : 0;
    }
    return 0;
}
