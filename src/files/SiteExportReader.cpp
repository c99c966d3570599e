#include "SiteExportReader.h"

#include "ExportFields.h"

#include <QtEndian>

bool SiteExportReader::read(const QByteArray &text, SiteData &site)
{
    m_state = ImportState{};
    qsizetype pos = 0;
    while (pos < text.size()) {
        if (text.size() - pos < 2)
            return false;
        const qsizetype length = qsizetype(qFromLittleEndian<quint16>(text.constData() + pos)) + 1;
        pos += 2;
        if (text.size() - pos < length)
            return false;
        apply(text.mid(pos, length), site);
        pos += length;
        if (m_afterRecord)
            m_afterRecord();
    }
    return true;
}

void SiteExportReader::apply(const QByteArray &record, SiteData &site)
{
    if (record.size() == 1 && record[0] == '\0')
        return;
    const qsizetype open = record.indexOf('[');
    const qsizetype close = open < 0 ? -1 : record.indexOf(']', open);
    if (close < 0)
        return;
    const QByteArray key = record.mid(open, close - open + 1);
    const ExportField *field = ExportFields::find(key);
    if (!field || (field->fullOnly && !m_full) || (m_eventsOnly && field->part != ExportField::Part::Events))
        return;
    field->read(site, record.left(open) + record.mid(close + 1), m_state);
}
