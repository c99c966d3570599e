#pragma once

#include <QStringList>

// What an import learns from the file as it goes: the format version and the event layout,
// which decide how later records are read, and the values it had to leave alone.
struct ImportState
{
    int version = 0;     // 0 until an "[EXPVERSION]" record says otherwise
    int eventCount = 0;  // "[EVENTS]"
    int actionCount = 0; // "[ACTIONS]": action bytes per event
    QStringList problems;
};
