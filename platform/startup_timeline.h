// A timeline of the start-up steps for profiling: with ENGINE_STARTUP_TIMELINE set, each
// mark prints "startup <ms> <step>" to stderr. The milliseconds count from the time the
// variable holds when it is a wall-clock time in nanoseconds (`date +%s%N` taken just
// before the launch, so that loading the shared libraries is counted too), otherwise from
// the moment the shared libraries were loaded. Without the variable a mark costs one test.
#pragma once

void startupMark(const char* step);
