// An external player program the script starts beside the game: executeUnity, liveUnity,
// releaseUnity. The player gets the window size and the main window's id on its command
// line; its window cannot be embedded here, so it runs as a window of its own.
#pragma once
#include <string>

void cmd_executeUnity(void* vm);  // program, further arguments, %1 when its window was found
void cmd_liveUnity(void* vm);     // %1 while the player runs
void cmd_releaseUnity(void* vm);  // %exit code (1 when no player was started)

extern int g_playerProcess;  // process id of the started player, 0 none

// The player's parameter text for a size and window id, followed by args.
std::string playerParameters(int width, int height, unsigned long long windowId, const std::string& args);
int executeUnity(const std::string& program, const std::string& args);
int liveUnity();
int releaseUnity();
// At exit: a player still running is asked to end (SIGTERM) and is not waited for.
void endExternalPlayer();
