#pragma once

#include "ItemCodec.h"

// The items whose bytes do not follow one of the shared per-field forms.
namespace SpecialCodecs {

ItemCodec operationMode();
ItemCodec latchedRelays();
ItemCodec x10();
ItemCodec webServer();
ItemCodec relayRestrictions();
ItemCodec telephoneCodes();
ItemCodec computerCodes();
ItemCodec phoneNumbers();
ItemCodec dialOutLists();
ItemCodec siteLabel();

} // namespace SpecialCodecs
