// The interpreter: start-up, the line loop over the script levels, teardown.
//
// Control-flow commands are ordinary commands that move the position through these
// globals; the loop carries the move out after the command returns:
//   - skip the rest of the line:      g_tokenIndex = 0, g_jumpFlag = 1
//   - continue at line L, statement i: g_currentLine = L - 1, g_tokenIndex = i, g_jumpFlag = 1
//   - continue in another script:     the above, then requestScriptSwitch(key)
//   - skip to the end of a for loop:   g_skipToNext = 1 (the loop then calls next with "")
//   - stop:                            g_quitRequest = 1 (and g_runFailed = 1 after a failure)
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <boost/unordered/unordered_flat_set.hpp>

#include "script/core/labels.h"
#include "script/core/tokenizer.h"

// The three script levels: 0 "script/0.txt", 1 "script/1.txt", 2 the script last jumped into.
extern std::vector<ScriptLine> g_scriptLevels[3];
extern uint64_t g_currentScriptKey;            // key of the level-2 script
extern char g_currentScriptName[128];          // display name of the level-2 script
extern const uint64_t* g_levelScriptKeys[3];   // keys of levels 0, 1, 2 (the last is &g_currentScriptKey)
extern const char* g_levelScriptNames[3];      // "script/0.txt", "script/1.txt", g_currentScriptName
extern uint64_t g_startScriptKey;              // crc64_hash("script/0.txt")
extern uint64_t g_secondScriptKey;             // crc64_hash("script/1.txt")

extern int g_currentLevel;     // 0..2
extern int32_t g_currentLine;  // index into the current level's lines
extern int g_tokenIndex;       // index of the current command name in the line (even)
extern int g_tokenCount;       // number of strings of the current line

// Key of the script the loop runs. A script has this one key at every level it runs in, so
// positions recorded in it (backlog, saves, jump targets) compare equal wherever they are.
inline uint64_t runningScriptKey() { return *g_levelScriptKeys[g_currentLevel]; }

// Set by commands that move the position: the loop then goes on at g_currentLine + 1 and
// keeps g_tokenIndex. The value 2 also makes a pending label run before a level switch.
extern int g_jumpFlag;
// Pending level change: 0 none, 1 to level 0, 2 to level 1, 3 to level 2, 4 load a new level-2 script.
extern int g_levelSwitch;
extern uint32_t g_pendingLabel;  // crc32 of a label to gosub after the switch (0 none)
extern int g_skipToNext;         // set by break while the rest of a for loop is skipped
extern int g_quitRequest;        // the loop stops at its next test
// Whether the run is to end: g_quitRequest, set first when a quit signal (SIGINT, SIGTERM,
// SIGHUP) has come. The line loop asks after every statement, the Lua and Squirrel hosts
// after every engine call.
bool quitRequested();
// The Lua and Squirrel hosts call this for each engine call their code makes while they
// stop it after a quit. Code they cannot stop (a Lua finaliser or message handler, which
// run without hooks, looping over pcall) would hold the run: a call made more than
// kQuitHoldLimitMs after the first ends the process at once, through g_runEndHooks.
void endRunIfQuitHeld();
constexpr uint32_t kQuitHoldLimitMs = 500;
struct RunEndHooks {
  // Tears the engine down as after any run (settings written, windows closed) and ends the
  // process with the run's status. Filled by app (installEngineHooks); the default does
  // nothing, and the code goes on until a second signal.
  void (*endRunNow)();
};
extern RunEndHooks g_runEndHooks;
extern const RunEndHooks kDefaultRunEndHooks;
// Set with the quit request by the failures that end the run (a start that fails, a
// window or device that cannot be made, ...): the process then exits with status 1.
extern int g_runFailed;

extern LabelEntry* g_currentFunction;  // user routine whose call is being set up
extern char g_callArgs[256];
extern int g_callArgsLength;

extern int32_t g_preparedMessageLine;  // -1 when none
extern int32_t g_messageStartLine;
extern uint64_t g_messageScriptKey;  // key of the script that holds g_messageStartLine
extern uint32_t g_preMessGosub;  // crc32 of a label called before / after a message line (0 none)
extern uint32_t g_sufMessGosub;
extern ReadBlockMap* g_currentReadState;  // read-state map of the running script

extern uint32_t g_sessionStart;  // timeGetTime at the end of the start-up
extern boost::unordered_flat_set<uint32_t> g_lineStartForbidden;

// The process's arguments as scripts see them: the program path first, "--game DIR" removed.
extern std::vector<std::string> g_commandLine;

// 0 normally, 1 during setJump, 2 during popSave, 4 during fileJump.
extern int g_jumpMode;
// 1 local-language scripts ("scripC.dat"), 0 English ("scriptE.dat", "LC=0").
extern int g_useLocalLanguage;

// crc32 of the names declared with defsub (the tokenizer adds them at load time).
extern boost::unordered_flat_set<uint32_t> g_userFunctionNames;

// Start-up, line loop and teardown: 1 after a normal teardown, 0 when start-up failed.
int runScriptEngine();
// The line loop: runs the current level until it runs out of lines (1) or a quit is
// requested (0). runScriptEngine calls it between start-up and teardown.
int runLineLoop();
// Runs the inline command whose "[" is at text[position] (end: the line's length; the text
// is zero-terminated there). Moves position to the closing "]"; 0 when it requested a quit.
int runInlineCommand(const char* text, int& position, int end);
// Continue in the script with this key once the current statement returns.
void requestScriptSwitch(uint64_t key);
void clearSessionContainers();

// The first level-2 line a read-ahead looks at: the one after g_currentLine, or while a
// gosub is active the one after the outermost frame's resume line.
int32_t lineAfterCurrentPosition();

// What the line loop calls in the text subsystem above it. The default does nothing, so a
// run without the text subsystem passes message lines over.
struct MessageLineHooks {
  // Text subsystem (installTextHooks): the message-line step for the line g_currentLine of
  // the current level: speaker name, already-read step, the routines before and after the
  // message and the layout. 0: the run must end; 1: go on; 2: a routine was called (the
  // level-switch step follows, and the loop goes on where the routine put it).
  int (*runMessageLine)();
};
extern MessageLineHooks g_messageLineHooks;
extern const MessageLineHooks kDefaultMessageLineHooks;

// end: stops the line loop after the current statement.
void cmd_end(void* vm);
