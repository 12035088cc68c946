// The line loop: walks the current script level statement by statement.
#include "script/line_loop.h"

// One statement list per level, 0 to 2, indexed like the two arrays below.
std::vector<ScriptLine> g_scriptLevels[3];
uint64_t g_currentScriptKey;
char g_currentScriptName[128];
uint64_t g_startScriptKey;
uint64_t g_secondScriptKey;
// Levels 0 and 1 point at fixed keys and level 2 at g_currentScriptKey, so reading through the
// pointer always gives the key held now.
const uint64_t* g_levelScriptKeys[3] = {&g_startScriptKey, &g_secondScriptKey, &g_currentScriptKey};
// Level 2 points at the g_currentScriptName buffer, so writing a new name there changes this entry
// without touching the array.
const char* g_levelScriptNames[3] = {"script/0.txt", "script/1.txt", g_currentScriptName};

int g_currentLevel;
int32_t g_currentLine;
int g_tokenIndex;
int g_tokenCount;
int g_jumpFlag;
int g_levelSwitch;
uint32_t g_pendingLabel;
int g_skipToNext;
int g_quitRequest;

LabelEntry* g_currentFunction;
char g_callArgs[256];
int g_callArgsLength;

int32_t g_preparedMessageLine = -1;
int32_t g_messageStartLine;
uint32_t g_preMessGosub;
uint32_t g_sufMessGosub;
ReadBlockMap* g_currentReadState;

uint32_t g_sessionStart;
boost::unordered_flat_set<uint32_t> g_lineStartForbidden;
int g_jumpMode;
int g_useLocalLanguage = 1;
boost::unordered_flat_set<uint32_t> g_userFunctionNames;

int runScriptEngine() { return 0; }

int runInlineCommand(const char*, int&, int) { return 1; }

void requestScriptSwitch(uint64_t) {}

void clearSessionContainers() {}

int runMessageLine(const ScriptLine&) { return 1; }
