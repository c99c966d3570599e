#include "SiteExportWriter.h"

#include "ExportFields.h"

#include <QtEndian>

QByteArray SiteExportWriter::write(const SiteData &site)
{
    m_problems.clear();
    QByteArray out;
    for (const ExportField &field : ExportFields::all()) {
        if (!field.write || (field.fullOnly && !m_full) || (m_eventsOnly && field.part != ExportField::Part::Events))
            continue;
        const std::optional<QByteArray> value = field.write(site);
        if (!value)
            continue;
        const QByteArray record = field.key + *value;
        if (record.size() > MaxRecord) {
            m_problems << QString::fromLatin1(field.key) + QStringLiteral(": too long for one record");
            continue;
        }
        char length[2];
        qToLittleEndian(quint16(record.size() - 1), length);
        out.append(length, 2).append(record);
    }
    return out;
}
