#include "modBinaryUtils.h"
