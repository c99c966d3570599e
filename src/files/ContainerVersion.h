#pragma once

#include <QByteArray>

class QIODevice;

// The 12-byte record after the header that names the file's kind and how its body is enciphered.
struct ContainerVersion
{
    static constexpr int Size = 12;

    QByteArray signature; // three characters: "STE" site file, "KFW" firmware file
    quint8 major = 0;
    quint8 minor = 0;
    quint8 keystreamMode = 1; // the mode of the keystream digests; every file written uses 1

    // The signature is cut or padded with NUL to three bytes.
    bool write(QIODevice &device) const;
    bool read(QIODevice &device);
};
