#pragma once

// The three per-site tables (index = site index) and the defaults of a new entry.
#include "EEPromImage.h"
#include "SEEPromImage.h"
#include "SiteDefaults.h"
#include "SiteRecord.h"
