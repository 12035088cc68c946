// The line loop: walks the current script level statement by statement and dispatches
// every command name; also the inline commands of message text and script switches.
#include "script/core/line_loop.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "runtime/convert.h"
#include "runtime/crc.h"
#include "runtime/paths.h"
#include "script/core/command_map.h"
#include "script/core/control_flow.h"
#include "script/core/error_report.h"
#include "script/core/expression.h"
#include "script/core/flow_messages.h"
#include "script/core/function_binding.h"
#include "script/core/script_cp932.h"
#include "script/core/script_loader.h"
#include "script/core/subroutines.h"
#include "runtime/dbcs.h"
#include "platform/quit_signal.h"

std::vector<ScriptLine> g_scriptLevels[3];
uint64_t g_currentScriptKey;
char g_currentScriptName[128];
uint64_t g_startScriptKey;
uint64_t g_secondScriptKey;
const uint64_t* g_levelScriptKeys[3] = {&g_startScriptKey, &g_secondScriptKey, &g_currentScriptKey};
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
int g_runFailed;

LabelEntry* g_currentFunction;
char g_callArgs[256];
int g_callArgsLength;

int32_t g_preparedMessageLine = -1;
int32_t g_messageStartLine;
uint64_t g_messageScriptKey;
uint32_t g_preMessGosub;
uint32_t g_sufMessGosub;
ReadBlockMap* g_currentReadState;

std::vector<std::string> g_commandLine;
uint32_t g_sessionStart;
boost::unordered_flat_set<uint32_t> g_lineStartForbidden;
int g_jumpMode;
int g_useLocalLanguage = 1;
boost::unordered_flat_set<uint32_t> g_userFunctionNames;

namespace {

constexpr size_t kInlineNameMax = 31;
constexpr size_t kInlineArgumentMax = 127;

ReadBlockMap& readStateOf(uint64_t key) {
  static ReadBlockMap none;
  auto it = g_loadedScripts.find(key);
  return it != g_loadedScripts.end() ? it->second : none;
}

uint32_t nameHash(std::string_view name) { return crc32_hash2(name.data(), static_cast<unsigned>(name.size())); }

void reportUnknownCommand(std::string_view name) {
  setCommandName(std::string(name).c_str());
  errorc(kUnknownCommand, 1);
}

// Command names already found in the table during one run of the loop, so a statement
// met again is neither hashed nor looked up. The table is filled at start-up and does not
// change while the loop runs; names not in it always take the full lookup.
constexpr size_t kCachedNameMax = 15;
constexpr size_t kCacheSlots = 16;
struct CachedCommand {
  char name[kCachedNameMax];
  uint8_t length = 0;
  CommandHandler handler = nullptr;
};
using CommandCache = CachedCommand[kCacheSlots];

CachedCommand& cacheSlot(CommandCache& cache, const std::string& name) {
  const size_t n = name.size();
  return cache[(n * 7 + static_cast<unsigned char>(name[0]) + static_cast<unsigned char>(name[n - 1])) % kCacheSlots];
}

// An empty slot (length 0) matches no name.
bool sameName(const CachedCommand& c, const std::string& name) {
  if (c.length != name.size()) return false;
  const char* p = name.data();
  for (size_t i = 0; i < name.size(); ++i)
    if (c.name[i] != p[i]) return false;
  return true;
}

// The statement at g_tokenIndex of the current line (its name is not empty), by name
// hash: a command, a user routine declared with defsub, a bound Lua / Squirrel function.
void dispatchStatement(CommandCache& cache, const std::string& name, const std::string& argument) {
  resetReferenceNotes();
  // Named before its arguments are read: a mistake in them is reported with this command.
  setCommandName(name.c_str());
  const int length = static_cast<int>(argument.size());
  const bool cacheable = name.size() <= kCachedNameMax;
  if (cacheable) {
    const CachedCommand& c = cacheSlot(cache, name);
    if (sameName(c, name)) {
      c.handler(argument.c_str(), length);
      return;
    }
  }
  const uint32_t h = nameHash(name);
  if (auto it = g_commandMap.find(h); it != g_commandMap.end()) {
    if (cacheable) {
      CachedCommand& c = cacheSlot(cache, name);
      std::memcpy(c.name, name.data(), name.size());
      c.length = static_cast<uint8_t>(name.size());
      c.handler = it->second;
    }
    it->second(argument.c_str(), length);
    return;
  }
  if (g_userFunctionNames.contains(h)) {
    callUserFunction(h, argument.c_str(), length);
    return;
  }
  if (ScriptFunctionBinding* f = findScriptFunction(h)) {
    invokeScriptFunction(*f, argument.c_str(), length);
    return;
  }
  reportUnknownCommand(name);
}

// Calls the label a restored position asked for once the level switch is done.
void callPendingLabel() {
  const uint32_t label = g_pendingLabel;
  g_pendingLabel = 0;
  if (!gosubToLabel(label) && !g_labelMap.contains(label)) errorc(ulltos32(label) + kLabelMissing, 1);
}

// Carries out a switch of script level that a command asked for.
void switchLevels() {
  while (g_levelSwitch != 0) {
    if (g_pendingLabel && g_jumpFlag == 2) {
      callPendingLabel();
      if (g_levelSwitch == 0) return;
    }
    if (g_levelSwitch == 4) {
      g_currentLevel = 2;
      g_scriptLevels[2].clear();
      // Reported by readScript; the empty level ends the run at the next line step.
      if (!readScript(g_currentScriptKey, g_scriptLevels[2])) g_runFailed = 1;
    } else {
      g_currentLevel = g_levelSwitch - 1;
    }
    g_currentReadState = &readStateOf(*g_levelScriptKeys[g_currentLevel]);
    g_levelSwitch = 0;
    if (g_pendingLabel) callPendingLabel();
  }
}

// While break skips the rest of a for loop only the loop nesting is followed; the
// "next" that closes the skipped loop ends the skip.
void skipStatement(const std::string& name, int& nesting) {
  if (name == "for") {
    ++nesting;
  } else if (name == "next" && --nesting < 0) {
    nesting = 0;
    if (auto it = g_commandMap.find(nameHash("next")); it != g_commandMap.end()) it->second("", 0);
  }
}

const std::string kEmpty;

int passMessageLine() { return 1; }

}  // namespace

bool quitRequested() {
  // A quit signal ends the run at the next statement, also in a loop that pumps no
  // messages (a draw loop).
  if (platformQuitSignal()) g_quitRequest = 1;
  return g_quitRequest != 0;
}

const MessageLineHooks kDefaultMessageLineHooks = {passMessageLine};
MessageLineHooks g_messageLineHooks = kDefaultMessageLineHooks;

int runLineLoop() {
  g_currentReadState = &readStateOf(g_startScriptKey);
  int nesting = 0;
  CommandCache cache;
  for (;;) {
    const std::vector<ScriptLine>* lines = &g_scriptLevels[g_currentLevel];
    if (g_currentLine >= static_cast<int32_t>(lines->size())) return 1;
    if (g_currentLine < 0) {
      g_currentLine = 0;
      if (lines->empty()) return 1;
    }
    const ScriptLine* line = &(*lines)[g_currentLine];
    if (line->empty() || line->front().empty()) {
      ++g_currentLine;
      continue;
    }
    if (g_jumpFlag)
      g_jumpFlag = 0;
    else
      g_tokenIndex = 0;
    g_tokenCount = static_cast<int>(line->size());
    while (g_tokenIndex < g_tokenCount) {
      const size_t index = static_cast<size_t>(g_tokenIndex);
      if (index >= line->size()) break;
      const std::string& t = (*line)[index];
      const unsigned char c = t.empty() ? 0 : static_cast<unsigned char>(t[0]);
      // Each statement and message line reports the file names it wrote itself. The loop
      // runs inside no other command: nothing to give back.
      startCommandNames();
      if (isStatementStart(c)) {
        if (g_skipToNext) {
          skipStatement(t, nesting);
        } else {
          dispatchStatement(cache, t, index + 1 < line->size() ? (*line)[index + 1] : kEmpty);
          if (quitRequested()) return 0;
          if (g_levelSwitch != 0) switchLevels();
          if (g_jumpFlag) break;
        }
      } else if (c != '*' && c != 0 && !g_skipToNext) {
        const int step = g_messageLineHooks.runMessageLine();
        if (step == 0 || quitRequested()) return 0;
        if (step == 2) switchLevels();
        break;
      }
      g_tokenIndex += 2;
      // A statement may have replaced the lines (a level switch): look the line up again.
      lines = &g_scriptLevels[g_currentLevel];
      if (static_cast<uint32_t>(g_currentLine) >= lines->size()) break;
      line = &(*lines)[g_currentLine];
    }
    ++g_currentLine;
  }
}


int runInlineCommand(const char* text, int& position, int end) {
  int p = position + 1;
  const int nameStart = p;
  while (p < end && isNameByte(static_cast<unsigned char>(text[p]))) ++p;
  const std::string_view name(text + nameStart, p - nameStart);
  auto it = name.size() <= kInlineNameMax ? g_commandMap.find(nameHash(name)) : g_commandMap.end();
  if (it == g_commandMap.end()) {
    reportUnknownCommand(name);
    position = p;
    return 1;
  }
  const int argumentStart = p;
  while (p < end && text[p] != ']') p += isLeadByte(static_cast<unsigned char>(text[p])) ? 2 : 1;
  if (p > end) p = end;
  // Longer argument texts are cut at the limit, never inside a double-byte character.
  size_t length = 0;
  for (int q = argumentStart; q < p;) {
    int step = isLeadByte(static_cast<unsigned char>(text[q])) ? 2 : 1;
    if (q + step > p) step = p - q;
    if (length + step > kInlineArgumentMax) break;
    length += step;
    q += step;
  }
  char argument[kInlineArgumentMax + 1];
  std::memcpy(argument, text + argumentStart, length);
  argument[length] = 0;
  const unsigned outerNames = startCommandNames();
  it->second(argument, static_cast<int>(length));
  endCommandNames(outerNames);
  if (quitRequested()) return 0;
  position = p < end ? p : end + 1;
  return 1;
}

void requestScriptSwitch(uint64_t key) {
  if (key == *g_levelScriptKeys[0]) {
    g_levelSwitch = 1;
  } else if (key == *g_levelScriptKeys[1]) {
    g_levelSwitch = 2;
  } else if (key == g_currentScriptKey) {
    g_levelSwitch = 3;
  } else {
    // A script that was never loaded has no lines to continue in: stay where we are.
    auto it = g_scriptNames.find(key);
    if (it == g_scriptNames.end()) {
      errorc(ulltos32(key) + kBadScriptHash, 1);
      return;
    }
    g_currentScriptKey = key;
    g_levelSwitch = 4;
    std::snprintf(g_currentScriptName, sizeof g_currentScriptName, "%s", it->second.c_str());
  }
}
