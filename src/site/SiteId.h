#pragma once

#include <QtGlobal>

// A site's name for the program's run: given when the site is made and never given to another,
// so a list that keeps sites by it cannot come to name another site when one is removed (a
// site's index moves down whenever a site before it goes).
enum class SiteId : quint32 { None = 0 };
