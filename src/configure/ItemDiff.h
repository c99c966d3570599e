#pragma once

#include "TransferScope.h"

#include <QString>
#include <vector>

struct EEPromImage;
struct SEEPromImage;
class Program;

// What writing one pair of images over a unit holding another would change, value by value:
// for every item an upload writes, the channels (or phone numbers) whose bytes differ. Items
// without channels have channel 0.
class ItemDiff
{
public:
    struct Difference
    {
        QString item;
        int channel = 0;
        QString unit;
        QString file;

        bool operator==(const Difference &) const = default;
    };

    // boardRevision: the unit's PCB revision, which decides whether the silence and temperature
    // items are written at all.
    static std::vector<Difference> between(Program &program, const TransferScope &scope, int boardRevision,
                                           const EEPromImage &unitEE, const SEEPromImage &unitSEE,
                                           const EEPromImage &fileEE, const SEEPromImage &fileSEE);
};
