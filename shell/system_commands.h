// System commands: the millisecond timers and a plain sleep.
#pragma once

void cmd_timeGetTime(void* vm);  // result 1: the millisecond counter
void cmd_getTimer(void* vm);     // result 1: milliseconds since the run started
void cmd_sleep(void* vm);        // milliseconds: pumps one message, then blocks
