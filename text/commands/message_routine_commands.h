// The routines the line loop calls around message lines: preMessGosub, sufMessGosub.
#pragma once
#include <cstddef>
#include <cstdint>

void cmd_preMessGosub(void* vm);  // "*label": called before each message line
void cmd_sufMessGosub(void* vm);  // "*label": called after a message line that ended in a wait

// The key of the label that text names ("*name", blanks around it trimmed), or 0 when no
// loaded script has it.
uint32_t messageRoutineKey(const char* text, size_t length);
