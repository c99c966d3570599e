#pragma once

#include <QString>

// One entry of the submenu that adds a master-list entry to a channel's list: the entry's index
// in the master list, its caption and whether it may be chosen now.
struct ListMenuItem
{
    int index = 0;
    QString caption;
    bool enabled = false;
    bool operator==(const ListMenuItem &) const = default;
};
