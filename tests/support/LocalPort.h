#pragma once

#include <QtGlobal>

// A loopback port nobody listens on: the system hands out a free one and it is given back at
// once, for a peer to listen on next or for a link that must find nobody there.
quint16 unusedLocalPort();
