#pragma once

#include "SiteData.h"

#include <QByteArray>
#include <QStringList>

// Builds the site export text: length-prefixed records "[key]value", the event records first,
// then (unless only events are wanted) the site settings, the unit configuration and the labels.
class SiteExportWriter
{
public:
    // full adds the site file path and the access codes (the enciphered site file only).
    SiteExportWriter(bool full, bool eventsOnly) : m_full(full), m_eventsOnly(eventsOnly) {}

    QByteArray write(const SiteData &site);

    // Records left out because their text does not fit the 16-bit length field.
    const QStringList &problems() const { return m_problems; }

private:
    bool m_full;
    bool m_eventsOnly;
    QStringList m_problems;
};
