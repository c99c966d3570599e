#pragma once

#include <QStringList>
#include <QtGlobal>

// A status lamp's colours: high nibble the ON colour, low nibble the OFF colour, each an index
// into names() (0 = "Select..."). A downloaded byte with either nibble above 8 (Silver) is
// replaced by the default, ON green and OFF blue.
struct StatusColorByte
{
    static constexpr quint8 Default = 70;
    static constexpr int HighestStoredColor = 8;

    static QStringList names()
    {
        return QString::fromLatin1("Select...,Red,Orange,Yellow,Green,Cyan,Blue,Violet,Silver,Black").split(u',');
    }

    static int onColor(quint8 byte) { return byte >> 4; }
    static int offColor(quint8 byte) { return byte & 0x0F; }
    static quint8 make(int on, int off) { return quint8(((on & 0x0F) << 4) | (off & 0x0F)); }

    static quint8 repaired(quint8 byte)
    {
        return onColor(byte) > HighestStoredColor || offColor(byte) > HighestStoredColor ? Default : byte;
    }
};
