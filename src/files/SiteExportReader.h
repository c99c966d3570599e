#pragma once

#include "ImportState.h"
#include "SiteData.h"

#include <QByteArray>
#include <functional>

// Reads a site export text into a site. Records may come in any order; unknown keys are
// skipped and an absent key leaves its field as it was. The caller keeps the result only when
// read() returns true, so a text cut short changes nothing.
class SiteExportReader
{
public:
    SiteExportReader(bool full, bool eventsOnly) : m_full(full), m_eventsOnly(eventsOnly) {}

    // Runs after every record (the import lets the event loop run there).
    void setAfterRecord(std::function<void()> afterRecord) { m_afterRecord = std::move(afterRecord); }

    // True when the text was read to its end; false when its last record is cut short.
    bool read(const QByteArray &text, SiteData &site);

    const ImportState &state() const { return m_state; }

private:
    void apply(const QByteArray &record, SiteData &site);

    bool m_full;
    bool m_eventsOnly;
    std::function<void()> m_afterRecord;
    ImportState m_state;
};
