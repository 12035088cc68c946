// goto, gosub and return over labels in any loaded script; user commands declared with
// defsub and their parameters.
#include "script/core/subroutines.h"

#include <cstring>
#include <string>

#include "runtime/crc.h"
#include "runtime/keyvalue.h"
#include "script/core/result_statement.h"
#include "script/core/command_map.h"
#include "script/core/control_flow.h"
#include "script/core/error_report.h"
#include "script/core/expression.h"
#include "script/core/flow_messages.h"
#include "script/core/labels.h"
#include "script/core/line_loop.h"
#include "script/core/script_cp932.h"
#include "script/core/script_host_messages.h"
#include "script/core/tokenizer.h"
#include "script/core/variables.h"
#include "runtime/dbcs.h"
#include "runtime/trim.h"

// Runs jumps and subroutine calls over labels, which g_labelMap finds by the crc32 of the name
// with its leading "*" dropped. A gosub saves a frame (the resume position and the caller's
// g_forDepthInCall) and the running script's key in two parallel stacks at index g_callDepth - 1.
// Return pops that pair, drops the for loops opened inside the call, and jumps back or to a given
// label. defsub records a label hash in g_userFunctionNames, so callUserFunction can copy a
// statement's arguments into g_callArgs and gosub to it, where getParam assigns them to variables.
std::vector<GosubFrame> g_gosubStack;
std::vector<uint64_t> g_gosubKeyStack;
int g_callDepth;

int32_t lineAfterCurrentPosition() {
  // While a call is open, this takes the outermost frame (index 0), not the innermost; otherwise
  // it takes the line after the current one.
  if (g_callDepth > 0 && !g_gosubStack.empty()) return g_gosubStack[0].resumeLine + 1;
  return g_currentLine + 1;
}

namespace {

// "*name" -> the label's key; a text too short to hold a name names no label.
const LabelEntry* findLabel(const char* text, size_t length) {
  // A name needs "*" plus at least one byte; a length of 1 would otherwise hash an empty name.
  if (length < 2) return nullptr;
  auto it = g_labelMap.find(crc32_hash2(text + 1, static_cast<unsigned>(length - 1)));
  return it != g_labelMap.end() ? &it->second : nullptr;
}

void jumpToLabel(const LabelEntry& label) {
  // The target is given as the line before the label's line, at statement index 0, and the script
  // switch is requested afterwards.
  jumpToPosition(label.line - 1, 0);
  requestScriptSwitch(label.scriptKey);
}

void reportMissingLabel(const std::string& text) { errorc(text + kLabelMissing, 1); }

// The argument text of a label command trimmed of blanks, and its hash.
std::string trimmedName(const char* text, int length) {
  size_t kept = 0;
  // trimRange is given the inclusive range 0..length-1 and reports the kept byte count through
  // kept.
  const char* start = trimRange(text, 0, length - 1, &kept);
  return std::string(start, kept);
}

bool startsVerbatim(unsigned char c) {
  // These are the name bytes of isNameByte plus '-'; assignParams copies a string argument that
  // begins with one of them as it stands.
  return c == '-' || c == '.' || (c >= '0' && c <= '9') || c == '@' || (c >= 'A' && c <= 'Z') || c == '_' ||
         (c >= 'a' && c <= 'z');
}

}  // namespace

bool labelExists(const char* text, size_t length) { return findLabel(text, length) != nullptr; }

int gosubToLabel(uint32_t labelHash) {
  auto it = g_labelMap.find(labelHash);
  if (it == g_labelMap.end()) return 0;
  if (g_callDepth >= kMaxCallDepth) {
    // Runaway recursion: refuse the call rather than grow without end.
    errorc(kGosubTooDeep, 1);
    return 0;
  }
  GosubFrame frame;
  // The frame is filled before g_callDepth grows, so it records the caller's position and for
  // depth.
  positionAfterStatement(frame.resumeLine, frame.resumeIndex);
  frame.forDepthInCall = g_forDepthInCall;
  const uint64_t key = *g_levelScriptKeys[g_currentLevel];
  ++g_callDepth;
  // The stacks only shrink when depth returns to 0, so slots below their size are overwritten
  // rather than pushed. For example, at depth 2 with size 2, a return gives depth 1 and a new
  // gosub overwrites slot 1.
  if (static_cast<size_t>(g_callDepth) <= g_gosubStack.size()) {
    g_gosubStack[g_callDepth - 1] = frame;
    g_gosubKeyStack[g_callDepth - 1] = key;
  } else {
    g_gosubStack.push_back(frame);
    g_gosubKeyStack.push_back(key);
  }
  jumpToLabel(it->second);
  // The routine starts with no for loops of its own; this is reset only after the frame has saved
  // the caller's value.
  g_forDepthInCall = 0;
  return 1;
}

int gotoLabel(const char* text, size_t length) {
  const LabelEntry* label = findLabel(text, length);
  if (!label) {
    reportMissingLabel(std::string(text, length));
    return 0;
  }
  jumpToLabel(*label);
  return 1;
}

void handleGoto(const char* text, int length) {
  setCommandName("goto");
  ScriptArgCell value;
  evaluateExpressionInto(value, text, length > 0 ? static_cast<size_t>(length) : 0);
  gotoLabel(value.text.data(), value.text.size());
}

void handleGosub(const char* text, int length) {
  setCommandName("gosub");
  ScriptArgCell value;
  evaluateExpressionInto(value, text, length > 0 ? static_cast<size_t>(length) : 0);
  // These checks report a missing label here, since gosubToLabel returns 0 for one without
  // reporting it.
  if (value.text.size() < 2) {
    reportMissingLabel(value.text);
    return;
  }
  const uint32_t h = crc32_hash2(value.text.data() + 1, static_cast<unsigned>(value.text.size() - 1));
  if (g_labelMap.find(h) == g_labelMap.end()) {
    reportMissingLabel(value.text);
    return;
  }
  gosubToLabel(h);
}

void handleReturn(const char* text, int length) {
  setCommandName("return");
  ScriptArgCell value;
  evaluateExpressionInto(value, text, length > 0 ? static_cast<size_t>(length) : 0);
  if (g_callDepth <= 0) {
    errorc(kNoGosub, 1);
    return;
  }
  // A non-empty value of type 1 names a label to continue at instead of the saved position.
  const bool toLabel = value.type == 1 && !value.text.empty();
  const LabelEntry* label = toLabel ? findLabel(value.text.data(), value.text.size()) : nullptr;
  if (toLabel && !label) {
    // Reported before anything changes: the routine goes on with its frame.
    reportMissingLabel(value.text);
    return;
  }
  --g_callDepth;
  const GosubFrame frame = g_gosubStack[g_callDepth];
  const uint64_t key = g_gosubKeyStack[g_callDepth];
  // The for loops opened inside the routine are dropped, clamped at 0, and the for stack is
  // emptied only when none remain. For example, g_forDepth 3 with 2 opened in the call leaves 1.
  g_forDepth -= g_forDepthInCall;
  if (g_forDepth < 0) g_forDepth = 0;
  if (g_forDepth == 0) g_forStack.clear();
  g_forDepthInCall = frame.forDepthInCall;
  if (label) {
    jumpToLabel(*label);
  } else {
    jumpToPosition(frame.resumeLine, frame.resumeIndex);
    requestScriptSwitch(key);
  }
  if (g_callDepth == 0) {
    g_gosubStack.clear();
    g_gosubKeyStack.clear();
  }
}

void handleDefsub(const char* text, int length) {
  setCommandName("defsub");
  const std::string name = trimmedName(text, length);
  // The trimmed name is hashed whole, with no leading byte dropped, unlike findLabel.
  const uint32_t h = crc32_hash2(name.data(), static_cast<unsigned>(name.size()));
  if (g_labelMap.find(h) == g_labelMap.end()) {
    reportMissingLabel(std::string(text, length > 0 ? static_cast<size_t>(length) : 0));
    return;
  }
  g_userFunctionNames.insert(h);
}

void handleUndefsub(const char* text, int length) {
  setCommandName("undefsub");
  const std::string name = trimmedName(text, length);
  if (!g_userFunctionNames.erase(crc32_hash2(name.data(), static_cast<unsigned>(name.size()))))
    errorc(std::string(text, length > 0 ? static_cast<size_t>(length) : 0) + kNotRegistered, 1);
}

int callUserFunction(uint32_t nameHash, const char* text, int length) {
  if (!g_userFunctionNames.contains(nameHash)) return 0;
  auto it = g_labelMap.find(nameHash);
  // Returning 1 here, even after the report, marks the statement as handled by this call.
  if (it == g_labelMap.end()) {
    // Declared by a defsub statement of a loaded script, but there is no label to call.
    errorc(std::string(currentCommandName) + kLabelMissing, 1);
    return 1;
  }
  g_currentFunction = &it->second;
  // The argument text must fit g_callArgs: a longer one is cut at a character boundary.
  int kept = 0;
  // One byte of g_callArgs is kept for the terminator. With a limit of 4 and "abc" followed by a
  // double-byte pair, kept stops at 3, because the whole pair would need 5 bytes.
  const int limit = static_cast<int>(sizeof g_callArgs) - 1;
  while (kept < length) {
    const int step = isLeadByte(static_cast<unsigned char>(text[kept])) && kept + 1 < length ? 2 : 1;
    if (kept + step > limit) break;
    kept += step;
  }
  // The over-long text is reported, and the copy below still goes ahead with the cut text.
  if (kept < length) errorc(kCallArgumentsTooLong, 1);
  std::memcpy(g_callArgs, text, static_cast<size_t>(kept));
  g_callArgs[kept] = 0;
  g_callArgsLength = kept;
  gosubToLabel(nameHash);
  // g_currentFunction points at the routine's label only while gosubToLabel runs.
  g_currentFunction = nullptr;
  return 1;
}

void assignParams(int first, const char* specs, int specLength, const char* values, int valueLength, char delimiter) {
  const std::vector<std::string> specPieces = splitQuoted(specs, specLength > 0 ? static_cast<size_t>(specLength) : 0, ',');
  const std::vector<std::string> valuePieces =
      splitQuoted(values, valueLength > 0 ? static_cast<size_t>(valueLength) : 0, delimiter);
  ScriptArgCell value;
  // Values are counted from 0 while specifications start at first. With first 1, specification 1
  // takes value 0.
  for (size_t k = 0; first >= 0 && static_cast<size_t>(first) + k < specPieces.size(); ++k) {
    const std::string& spec = specPieces[first + k];
    // A specification beyond the last value uses its default only.
    const std::string* piece = k < valuePieces.size() ? &valuePieces[k] : nullptr;
    const size_t eq = findEquals(spec);
    const std::string ref(trimmed(std::string_view(spec).substr(0, eq), kScriptBlanks));
    const bool hasDefault = eq != std::string::npos;
    const std::string fallback = hasDefault ? spec.substr(eq + 1) : std::string();
    // The piece's value into `value`; when it has none, the default's. False when there is
    // no default either (the target is then cleared).
    auto evaluateOrDefault = [&]() {
      if (piece) {
        evaluateExpressionInto(value, piece->data(), piece->size());
        // A piece whose evaluation gives type -1 falls through to the default.
        if (value.type != -1) return true;
      }
      if (!hasDefault) return false;
      evaluateExpressionInto(value, fallback.data(), fallback.size());
      return true;
    };
    // A specification whose reference starts with neither "$" nor "%" assigns nothing and reports
    // nothing.
    if (!ref.empty() && ref[0] == '$') {
      std::string* target = parseStringVariable(ref.data(), ref.size());
      if (!target) {
        errorc(kBadStringVariable, 1);
        continue;
      }
      // A verbatim piece replaces both evaluation and the default.
      if (piece && !piece->empty() && startsVerbatim(static_cast<unsigned char>((*piece)[0]))) {
        *target = *piece;
        continue;
      }
      *target = evaluateOrDefault() ? value.text : std::string();
    } else if (!ref.empty() && ref[0] == '%') {
      int32_t* target = parseIntVariable(ref.data(), ref.size());
      if (!target) {
        errorc(kBadIntVariable, 1);
        continue;
      }
      *target = evaluateOrDefault() ? truncateToInt32(value.number) : 0;
    }
  }
}

void handleGetParam(const char* text, int length) {
  setCommandName("getParam");
  assignParams(0, text, length, g_callArgs, g_callArgsLength, ',');
}

void handleLabelExist(const char* text, int length) {
  setCommandName("labelExist");
  // The result variable and the label; pieces after those two are not read.
  std::vector<std::string> pieces;
  int32_t* result = intResultStatement(text, length, pieces);
  // A null result ends the command without evaluating the label.
  if (!result) return;
  ScriptArgCell value;
  evaluateExpressionInto(value, pieces[1].data(), pieces[1].size());
  *result = labelExists(value.text.data(), value.text.size()) ? 1 : 0;
}

void clearSubroutineState() {
  g_gosubStack.clear();
  g_gosubKeyStack.clear();
  // g_forDepthInCall and the for stacks are left as they are.
  g_callDepth = 0;
}
