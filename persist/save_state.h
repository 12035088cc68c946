// The save state: the text that records what a script needs to carry on after a load
// (screen quake and transform, sprites and their motions, looping sounds, the backlog,
// the message layout and fonts, the "g_" variables, the script position), its writer and
// its reader, and the save stack of earlier states kept in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/keyvalue.h"

// The state frozen by makeSave (empty: none); saveSave writes it, pushSave consumes it.
extern std::string g_saveStateText;
// The save stack: stacked states, each with its "Comment" line, joined by separator lines.
extern std::string g_pushedState;
// Position of the last state in g_pushedState, counted from 0.
extern int g_saveStackDepth;
// The save comment (setSaveText), written after each state.
extern std::string g_saveComment;
// Copied into each backlog entry's save flag when a message is recorded (setSaveFlag).
extern int g_saveFlag;

// makeSave's body: builds the state into g_saveStateText unless it is already filled.
void buildSaveState();
// The state text at the timer value `now` (what buildSaveState stores).
std::string buildSaveStateText(uint32_t now);

// Tears the running state down and rebuilds it from a state text; the script continues at
// the saved position (and at "load_lb" when the script has it). preferFile2: the stacked
// label position "File2" decides before "File".
void restoreSaveState(const char* text, size_t length, int preferFile2);
// The same from a state's lines already read with parseKeyValueViews; the text they view
// must live until the restore returns.
void restoreSaveStateLines(const KeyValueViews& map, int preferFile2);
// Restores the last state of a container and makes the others the save stack. When
// currentState is not null it holds that last state's lines, read from the same text.
void loadStateStack(const char* text, size_t length, int flag, const KeyValueViews* currentState = nullptr);
