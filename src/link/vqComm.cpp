#include "vqComm.h"
