// The line loop's step for a line of message text: a new message's speaker name and
// already-read step, the routines called before and after it, and its layout.
#pragma once
#include <cstdint>

#include "script/script.h"

// The step for the line g_currentLine of the current level (the line loop's hook):
// 0 when the run must end, 1 to go on, 2 when a routine was called.
int runMessageLine();
// Looks the message block beginning at line up in map and applies the already-read rules,
// then records where the message came from in the current backlog entry. A line that
// begins no block is reported ("既読チェックミス ").
void markAlreadyRead(int32_t line, ReadBlockMap& map);
