#pragma once

#include "MemoryItem.h"
#include "TransferScope.h"

#include <QByteArray>
#include <vector>

class Program;
class Site;

// The unit's configuration as korvoctl moves it: every EEPROM and serial-EEPROM item read into
// the site's images, and afterwards the items whose bytes an import changed written back.
class CtlConfigTransfer
{
public:
    CtlConfigTransfer(Program &program, Site &site);

    struct Count
    {
        int done = 0;
        int failed = 0;
    };

    // The item's bytes as the unit answers them; short or empty when it did not answer.
    static QByteArray readItem(Site &site, const MemoryItem &item);

    // Reads every item of the connected unit into the site's images and remembers how they
    // encode. `failed` counts the items that did not arrive whole.
    Count download();
    // Writes every item that a configuration upload may write and whose bytes, encoded from
    // the images as they are now, differ from those of the download.
    Count uploadChanges();

private:
    QByteArray encode(const MemoryItem &item) const;

    Program &m_program;
    Site &m_site;
    TransferScope m_scope;
    std::vector<MemoryItem> m_items;
    std::vector<QByteArray> m_downloaded; // the encoded bytes of m_items after the download
};
