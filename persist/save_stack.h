// The save stack's operations (the stack text and depth are in save_state.h).
#pragma once
#include <cstddef>

// Pushes the current state: mode 0 starts a new stack, any other appends to a non-empty
// one. label (with its "*", or null / empty for none) is recorded as "File2", the position
// a pop to this state prefers; a missing label is reported and the state pushed without it.
void pushSaveState(int mode, const char* label, size_t labelLength);
// n -1: back to the last pushed state at once. n 0-199: back to the state recorded for
// the backlog entry n messages back. 0 (nothing changed) for n outside those, or when the
// entry's recorded depth is beyond the stack.
int popSaveState(int n);
