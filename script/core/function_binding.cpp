// Bindings of Lua and Squirrel functions to statement names, shared by both hosts.
#include "script/core/function_binding.h"

#include <cstring>

#include "runtime/crc.h"
#include "runtime/keyvalue.h"
#include "script/core/command_map.h"
#include "script/core/error_report.h"
#include "script/core/script_cp932.h"
#include "script/core/script_host_messages.h"
#include "script/core/variables.h"

// Bindings are found only by the CRC-32 of the name, so two names with the same hash share one
// binding.
ScriptFunctionMap g_scriptFunctionMap;

namespace {

// Hashes exactly length bytes, so the name needs no terminating NUL.
uint32_t nameKey(const char* name, size_t length) {
  return crc32_hash2(name, static_cast<unsigned int>(length));
}

// Keeps at most 15 bytes and always terminates them; a 20-byte name keeps its first 15 bytes,
// while its key still comes from all 20.
void copyName(char (&out)[16], const char* name, size_t length) {
  size_t n = length < sizeof out - 1 ? length : sizeof out - 1;
  std::memcpy(out, name, n);
  out[n] = '\0';
}

// An empty text (length 0) also counts as blank.
bool isBlankText(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') return false;
  return true;
}

}  // namespace

ScriptFunctionBinding* findScriptFunction(uint32_t key) {
  auto it = g_scriptFunctionMap.find(key);
  return it == g_scriptFunctionMap.end() ? nullptr : &it->second;
}

void preRegisterScriptFunction(const char* name, size_t length) {
  // try_emplace leaves an existing entry alone, so pre-registering again never clears an invoke
  // that a statement already set.
  auto [it, inserted] = g_scriptFunctionMap.try_emplace(nameKey(name, length));
  if (inserted) copyName(it->second.name, name, length);
}

ScriptFunctionBinding& bindScriptFunction(const char* name, size_t length, int kind,
                                          ScriptFunctionInvoke invoke) {
  // operator[] creates the entry when absent; clearing the results keeps a rebound name from
  // showing the last function's values.
  ScriptFunctionBinding& b = g_scriptFunctionMap[nameKey(name, length)];
  copyName(b.name, name, length);
  b.kind = kind;
  b.intResult = 0;
  b.stringResult.clear();
  b.invoke = invoke;
  return b;
}

int invokeScriptFunction(ScriptFunctionBinding& binding, const char* text, int length) {
  if (!binding.invoke) {
    // Declared by a funcLua / funcSqu statement that has not run yet.
    setCommandName(binding.name);
    errorc(kUnknownCommand, 1);
    return 0;
  }
  return binding.invoke(binding, text, length);
}

namespace {

// Empty until a failure is noted; an empty report adds nothing to a missing-function report.
std::string g_lostLuaState, g_lostSquirrelVm;

std::string& lostStateReport(BoundLanguage language) {
  return language == BoundLanguage::kLua ? g_lostLuaState : g_lostSquirrelVm;
}

// What a failure's report says in its first two lines: the call stack that may follow
// is the failure's own business, not the missing function's.
std::string failureSummary(const std::string& report) {
  std::string summary;
  int lines = 0;
  // Keeps at most two non-empty lines, each without a trailing CR: "err\r\n\nstack
  // traceback:\n..." yields "err", because the traceback header ends the scan.
  for (size_t at = 0; at < report.size() && lines < 2;) {
    size_t end = report.find('\n', at);
    if (end == std::string::npos) end = report.size();
    std::string line = report.substr(at, end - at);
    // On the last line this passes the end, and the loop condition stops there.
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line == "stack traceback:") break;
    // A newline goes only between the two kept lines.
    if (lines++) summary += '\n';
    summary += line;
  }
  return summary;
}

}  // namespace

void noteLanguageStateLost(BoundLanguage language, const std::string& report) {
  // Overwrites the earlier report of that language, so only the latest failure is shown.
  lostStateReport(language) = failureSummary(report);
}

void reportMissingFunction(BoundLanguage language, const char* name, const ScriptPlace* place,
                           const std::string& detail) {
  std::string text = std::string(name) + (language == BoundLanguage::kLua ? kNoLuaFunction : kNoSquirrelFunction);
  if (!detail.empty()) text += "\n" + failureSummary(detail);
  const std::string& lost = lostStateReport(language);
  // The lost-state part follows the detail part.
  if (!lost.empty()) text += std::string("\n") + (language == BoundLanguage::kLua ? kLuaStateLost : kSquirrelVmLost) + lost;
  errorcAt(place, text, 1);
}

int prepareBoundCallArgs(BoundCallArgs& out, const char* text, size_t length, int kind) {
  // Every output is reset first, so a return of 0 leaves no variable from a previous call.
  out.cells.clear();
  out.intVariable = nullptr;
  out.stringVariable = nullptr;
  out.resultPiece.clear();
  // With kind 0, or a blank text, the whole text is evaluated as arguments.
  if (kind != 0 && !isBlankText(text, length)) {
    std::vector<std::string> pieces = splitQuoted(text, length, ',');
    if (!pieces.empty()) {
      const std::string& last = pieces.back();
      if (kind == 1) {
        out.intVariable = parseIntVariable(last.data(), last.size());
        if (!out.intVariable) {
          errorc(kBadIntVariable, 1);
          return 0;
        }
      } else {
        out.stringVariable = parseStringVariable(last.data(), last.size());
        if (!out.stringVariable) {
          errorc(kBadStringVariable, 1);
          return 0;
        }
      }
      // The piece is moved only after its lookup succeeded; with three pieces and kind 1, the
      // third names the variable and the first two become cells.
      out.resultPiece = std::move(pieces.back());
      pieces.pop_back();
      out.cells = evalArgPieces(pieces);
      return 1;
    }
  }
  out.cells = evalArgCells(text, length);
  return 1;
}
