/*
 * Reads export text record by record and applies each record through the field table in
 * ExportFields. The state is reset at the start of every read, so the version and event layout
 * learned from one text never carry over into the next. Fields record their problems in that state
 * as they go.
 */
#include "SiteExportReader.h"

#include "ExportFields.h"

bool SiteExportReader::read(const QByteArray &text, SiteData &site)
{
    m_state = ImportState{};
    qsizetype pos = 0;
    while (pos < text.size()) {
        const std::optional<QByteArray> record = ExportFields::Records.read(text, pos);
        // A record that cannot be read ends the import as incomplete, leaving the caller's copy
        // partly filled.
        if (!record)
            return false;
        apply(*record, site);
        if (m_afterRecord)
            m_afterRecord();
    }
    return true;
}

void SiteExportReader::apply(const QByteArray &record, SiteData &site)
{
    // A record made of a single NUL byte is passed over.
    if (record.size() == 1 && record[0] == '\0')
        return;
    const qsizetype open = record.indexOf('[');
    const qsizetype close = open < 0 ? -1 : record.indexOf(']', open);
    if (close < 0)
        return;
    // The key includes its brackets, and the value is the record with the key cut out. For
    // example, "12[EVENTS]" gives the key "[EVENTS]" and the value "12".
    const QByteArray key = record.mid(open, close - open + 1);
    const ExportField *field = ExportFields::find(key);
    // Unknown keys are skipped, as are full-only fields in a partial read and every non-event
    // field in an events-only read.
    if (!field || (field->fullOnly && !m_full) || (m_eventsOnly && field->part != ExportField::Part::Events))
        return;
    field->read(site, record.left(open) + record.mid(close + 1), m_state);
}
