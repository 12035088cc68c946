// System commands: program arguments, folders, the game's title, timers, the clipboard,
// documents and programs, a plain sleep and file existence.
#pragma once
#include <string>

void cmd_getArg(void* vm);                 // index, $text (entry of the command line)
void cmd_getCurrentDirectory(void* vm);    // $storage folder
void cmd_getExecutableDirectory(void* vm); // $game folder
void cmd_getGameName(void* vm);            // $title
void cmd_getEditorName(void* vm);          // does nothing
void cmd_getEditorPath(void* vm);          // does nothing
void cmd_systemMessage(void* vm);          // does nothing
void cmd_getWin64(void* vm);               // %0
void cmd_timeGetTime(void* vm);  // result 1: the millisecond counter
void cmd_getStartTime(void* vm);           // result 1: the counter when the run started
void cmd_getTimer(void* vm);     // result 1: milliseconds since the run started
void cmd_getTotalTime(void* vm);           // result 1: play time in seconds, earlier runs included
void cmd_sleep(void* vm);        // milliseconds: pumps one message, then blocks
void cmd_setClipboard(void* vm);           // text
void cmd_shellExecute(void* vm);           // file, parameters, %result (> 32 success)
void cmd_existFile2(void* vm);             // name, %exists

extern const char kGameName[];  // the game's title

// Starts or opens a file (code-page path) as the desktop would: a program runs with the
// parameters split at blanks outside quotes, a folder, document or URL opens with its
// handler. 42 on success, 2 when it is not found, 5 when it may not be run.
int shellExecuteFile(const std::string& file, const std::string& parameters);
