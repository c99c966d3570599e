/*
 * Turns a site into export text by walking the export fields in order and appending one record for
 * each field that the writer's flags allow and that gives a value.
 */
#include "SiteExportWriter.h"

#include "ExportFields.h"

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
        // The returned text then lacks this record, and problems() names its key.
        if (!ExportFields::Records.append(out, record))
            m_problems << QString::fromLatin1(field.key) + QStringLiteral(": too long for one record");
    }
    return out;
}
