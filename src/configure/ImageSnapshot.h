#pragma once

#include "MemoryItem.h"
#include "SiteData.h"
#include "TransferScope.h"

#include <vector>

class Program;

// The images of a site as they stood when the unit last held them (after a transfer, when the
// dialog opened, when the user declined to upload): what "Upload Changes Only" and the question
// on closing compare against. Everything is compared in memory, byte by byte.
class ImageSnapshot
{
public:
    // UpdateInfoForCompare: the snapshot becomes a copy of both images.
    void take(const EEPromImage &ee, const SEEPromImage &see);
    // The same after a download some items of which were not read: their fields keep the
    // snapshot's earlier values, since what the unit holds there is not known.
    void take(Program &program, const TransferScope &scope, const EEPromImage &ee, const SEEPromImage &see,
              const std::vector<MemoryItem> &unread);

    const EEPromImage &eeprom() const { return m_data.eeprom; }
    const SEEPromImage &seeprom() const { return m_data.seeprom; }

    // CompareUDTElement for one item: false when every field the item carries is the same in
    // the images and the snapshot, compared in the bytes the item would write. A block of a
    // label area counts as changed when any label of its area changed, so that a change sends
    // the whole area.
    bool itemChanged(Program &program, const TransferScope &scope, const MemoryItem &item, const EEPromImage &ee,
                     const SEEPromImage &see) const;

    // True when any field the site file keeps of the two images differs from the snapshot.
    bool differs(const EEPromImage &ee, const SEEPromImage &see) const;

private:
    SiteData m_data;
};
