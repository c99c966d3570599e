#pragma once

#include "vqCommExport.h"

// Base of the three link interfaces, so one factory can hand out any of them by class identity.
class VQCOMM_EXPORT IvqLink
{
public:
    virtual ~IvqLink();
};
