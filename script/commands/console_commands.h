// Console commands: print, console, error.
#pragma once

void cmd_print(void* vm);    // every value's text on standard output, no separator
void cmd_console(void* vm);  // flag: non-zero opens the console, zero closes it
void cmd_error(void* vm);    // message [, fatal]: an error report of the script
