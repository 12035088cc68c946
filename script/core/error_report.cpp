// Error reports and the script location that heads them.
#include "script/core/error_report.h"

#include <lua.hpp>

#include "squirrel.h"

#include <algorithm>
#include <boost/unordered/unordered_flat_set.hpp>
#include <cstring>
#include <utility>

#include "runtime/convert.h"
#include "runtime/crc.h"
#include "runtime/log.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "script/core/command_map.h"
#include "script/core/expression.h"
#include "script/core/labels.h"
#include "script/core/line_loop.h"
#include "script/core/script_host.h"
#include "script/core/subroutines.h"

namespace {

constexpr size_t kShownFrames = 20;  // at each end of a deep gosub stack
constexpr char kFramesLeftOut[] = " calls left out";

std::string scriptDisplayName(uint64_t key) {
  auto it = g_scriptNames.find(key);
  return it != g_scriptNames.end() ? it->second : ulltos32(key);
}

const char* levelName() {
  if (g_currentLevel < 0 || g_currentLevel > 2 || !g_levelScriptNames[g_currentLevel]) return "";
  return g_levelScriptNames[g_currentLevel];
}

// A chunk's source as a player would name it: without the "@" of a file chunk and
// relative to the game folder.
std::string chunkSource(const char* source) {
  if (!source) return {};
  if (*source == '@') ++source;
  size_t n = std::strlen(g_gameFolder);
  if (n && std::strncmp(source, g_gameFolder, n) == 0) source += n;
  return source;
}

// One frame of a traceback: a new indented line "source:line: function".
void appendFrame(std::string& text, const char* source, long long line, const char* function) {
  text += "\n\t";
  text += chunkSource(source);
  text += ':';
  text += std::to_string(line);
  text += ": ";
  text += function;
}

void appendLuaTraceback(std::string& text) {
  lua_State* state = static_cast<lua_State*>(g_scriptHost.currentVm);
  if (!state) return;
  lua_Debug ar;
  for (int level = 1; lua_getstack(state, level, &ar); ++level) {
    lua_getinfo(state, "nSl", &ar);
    appendFrame(text, ar.source, static_cast<long long>(ar.currentline), ar.name ? ar.name : "main");
  }
}

void appendSquirrelTraceback(std::string& text) {
  HSQUIRRELVM vm = static_cast<HSQUIRRELVM>(g_scriptHost.currentVm);
  if (!vm) return;
  SQStackInfos info;
  for (SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(vm, level, &info)); ++level) {
    appendFrame(text, info.source, static_cast<long long>(info.line), info.funcname ? info.funcname : "");
  }
}

// The text around a report's message: formatScriptLocation with the command named (none
// for an empty name) is before + message + after.
ScriptPlace placeOf(const char* command) {
  std::string text = std::to_string(static_cast<int>(g_scriptHost.hostKind));
  text += kFullWidthColon;
  if (g_scriptHost.hostKind == kHostOwnScript) {
    if (g_currentFunction) {
      text += g_currentFunction->name;
      text += ' ';
    }
    const size_t message = text.size();
    text += "\r\n";
    // Open gosub frames, oldest first: the script each returns to and its resume line.
    // A deep stack (runaway recursion) shows its first and last frames and the count
    // between them, so one report stays a few kilobytes.
    size_t frames = g_callDepth > 0 ? static_cast<size_t>(g_callDepth) : 0;
    frames = std::min({frames, g_gosubStack.size(), g_gosubKeyStack.size()});
    for (size_t i = 0; i < frames; ++i) {
      if (frames > 2 * kShownFrames && i == kShownFrames) {
        text += "... ";
        text += std::to_string(frames - 2 * kShownFrames);
        text += kFramesLeftOut;
        text += "\r\n";
        i = frames - kShownFrames - 1;
        continue;
      }
      text += scriptDisplayName(g_gosubKeyStack[i]);
      text += '[';
      text += std::to_string(static_cast<int64_t>(g_gosubStack[i].resumeLine) + 1);
      text += "]\r\n";
    }
    text += levelName();
    text += '[';
    text += std::to_string(static_cast<int64_t>(g_currentLine) + 1);
    text += ']';
    if (*command) {
      text += ' ';
      text += command;
    }
    return {text.substr(0, message), text.substr(message)};
  }
  text += command;
  text += ' ';
  const size_t message = text.size();
  if (g_scriptHost.hostKind == kHostLua) appendLuaTraceback(text);
  if (g_scriptHost.hostKind == kHostSquirrel) appendSquirrelTraceback(text);
  return {text.substr(0, message), text.substr(message)};
}

std::string locate(const std::string& message, const char* command) {
  const ScriptPlace place = placeOf(command);
  return place.before + message + place.after;
}

const ScriptPlace* g_reportPlace = nullptr;

}  // namespace

std::string formatScriptLocation(const std::string& message) {
  if (g_reportPlace) return g_reportPlace->before + message + g_reportPlace->after;
  return locate(message, currentCommandName);
}

ScriptPlace currentScriptPlace() { return g_reportPlace ? *g_reportPlace : placeOf(currentCommandName); }

const ScriptPlace* setReportPlace(const ScriptPlace* place) {
  const ScriptPlace* before = g_reportPlace;
  g_reportPlace = place;
  return before;
}

void errorcAt(const ScriptPlace* place, std::string message, int fatal) {
  if (!place) return errorc(std::move(message), fatal);
  const ScriptPlace* previous = setReportPlace(place);
  errorc(std::move(message), fatal);
  setReportPlace(previous);
}

const ScriptPlace* keepStatementPlace(ScriptPlace& storage) {
  if (g_scriptHost.hostKind != kHostOwnScript) return nullptr;
  storage = currentScriptPlace();
  return &storage;
}

void errorc(std::string message, int fatal) {
  // Off the main thread the interpreter's place is not ours to read: the bare message.
  if (!onMainThread()) return appendLogLine(message);
  errord(formatScriptLocation(message), fatal);
}

namespace {

std::string scriptErrorText(const std::string& message) {
  std::string text = levelName();
  text += '[';
  text += std::to_string(g_currentLine);
  text += "] ";
  text += g_exprLexer.source;
  text += kReferenceMark;
  text += message;
  return text;
}

}  // namespace

void reportScriptError(const std::string& message) { reportError(scriptErrorText(message)); }

void reportScriptMistake(const std::string& message) {
  static boost::unordered_flat_set<uint64_t> reported;
  const uint64_t* script = g_currentLevel >= 0 && g_currentLevel <= 2 ? g_levelScriptKeys[g_currentLevel] : nullptr;
  const uint64_t place = (script ? *script : 0) ^
                         static_cast<uint64_t>(static_cast<uint32_t>(g_currentLine)) * 0x9E3779B97F4A7C15u;
  if (reported.insert(place ^ crc64_hash(message.c_str())).second) errorc(message, 1);
}

void reportAtMessageLine(const std::string& message) {
  if (!onMainThread()) return appendLogLine(message);
  reportError(locate(message, ""));
}

void noteScriptError(const std::string& message) { errord(scriptErrorText(message), 0); }
