// The backlog's read and write commands (see backlog_commands.h).
#include "text/commands/backlog_commands.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/dbcs.h"
#include "runtime/keyvalue.h"
#include "script/script.h"
#include "text/backlog.h"
#include "text/message_layout.h"
#include "text/message_line.h"
#include "text/text_table.h"

namespace {

// Without arguments the age is 0, the current entry.
int ageArgument(void* vm) { return g_scriptHost.countArgs(vm) >= 1 ? g_scriptHost.getArgInt(vm, 1) : 0; }

// The number of bytes of text (n at most, limit at most) that end on a character boundary.
int wholeCharacters(const char* text, int n, int limit) {
  int m = 0;
  while (m < n) {
    // Same scan as appendLogText. With limit 255 and a double-byte character at bytes 254 and 255,
    // it stops at 254.
    const int step = isLeadByte(static_cast<unsigned char>(text[m])) && m + 1 < n ? 2 : 1;
    if (m + step > limit) break;
    m += step;
  }
  return m;
}

// The entry's script position, as the first case that applies says.
void recordPosition(int e, int flags) {
  // The default is the running script and the line after the current one.
  uint64_t key = runningScriptKey();
  int32_t line = g_currentLine + 1;
  // Flag bit 2 records the current line. Otherwise, while a message waits, it records the
  // message's script and the line before its start. Otherwise, inside a call, it records the
  // outermost call's script (index 0) and the line before its resume line.
  if (flags & 2) {
    line = g_currentLine;
  } else if (g_messWait) {
    key = g_messageScriptKey;
    line = g_messageStartLine - 1;
  } else if (g_callDepth > 0 && !g_gosubStack.empty()) {
    key = g_gosubKeyStack[0];
    line = g_gosubStack[0].resumeLine - 1;
  }
  g_logScript[e] = key;
  // The line is stored in 16 bits.
  g_logLine[e] = static_cast<uint16_t>(line);
  g_logSaveDepth[e] = static_cast<uint16_t>(g_saveStackDepth);
}

void assignNameParts(int first, const char* specs, int specLength, int entry, int nameLength) {
  // An age outside the ring splits an empty name.
  if (entry < 0) {
    assignParams(first, specs, specLength, "", 0, ',');
    return;
  }
  assignParams(first, specs, specLength, g_logName[entry], nameLength, ',');
}

// UTF-16 bytes into a field of size bytes with a zero unit after them; cut before the unit
// that does not fit, a surrogate pair kept whole. Gives the bytes copied.
int copyUtf16(char* field, int size, const std::string& bytes) {
  // Two bytes are kept for the zero unit. With size 256 and 300 bytes of single units, 254 bytes
  // are copied and bytes 254 and 255 are zeroed.
  const int limit = size - 2;
  int n = 0;
  while (n + 1 < static_cast<int>(bytes.size())) {
    const unsigned high = static_cast<unsigned char>(bytes[n + 1]);
    // The second byte of a unit in D8..DB marks a high surrogate. The pair is taken whole only
    // when all four bytes are present; otherwise the unit steps as two bytes.
    const int step = high >= 0xD8 && high <= 0xDB && n + 3 < static_cast<int>(bytes.size()) ? 4 : 2;
    if (n + step > limit) break;
    n += step;
  }
  std::memcpy(field, bytes.data(), static_cast<size_t>(n));
  field[n] = field[n + 1] = 0;
  return n;
}

// The line a text-table message counts as read at: the current one, or where the current
// script's innermost open call returns to.
int32_t tableMessageLine() {
  // The search runs from the innermost call outward, bounded by both the call depth and the key
  // stack's size. The first call made in the running script gives its resume line.
  for (int i = std::min<int>(g_callDepth, static_cast<int>(g_gosubKeyStack.size())) - 1; i >= 0; --i)
    if (g_gosubKeyStack[i] == runningScriptKey() && i < static_cast<int>(g_gosubStack.size()))
      return g_gosubStack[i].resumeLine;
  return g_currentLine;
}

}  // namespace

void cmd_getMessStr(void* vm) {
  setCommandName("getMessStr");
  if (g_logIndex < 0 || g_logIndex >= kLogEntries) return;
  const std::string name = argBytes(vm, 1);
  const int32_t id = g_scriptHost.getArgInt(vm, 2);
  const TextTable* table = loadTextTable(name.c_str());
  if (!table) return;
  // A missing id copies this default entry, so the name and text become just their zero units.
  static const TextTableEntry kMissing;
  const auto found = table->find(id);
  const TextTableEntry& entry = found == table->end() ? kMissing : found->second;
  // The name length and text position become the byte counts copied, not character counts.
  g_logNameLength = copyUtf16(g_logName[g_logIndex], kLogNameBytes, entry.name);
  g_logTextPos = copyUtf16(g_logText[g_logIndex], kLogTextBytes, entry.text);
  static ReadBlockMap none;
  // Without a current read state, an empty static map is passed.
  markAlreadyRead(tableMessageLine(), g_currentReadState ? *g_currentReadState : none);
}

void cmd_getLog(void* vm) {
  setCommandName("getLog");
  const int e = logEntryOfAge(ageArgument(vm));
  g_scriptHost.returnString(vm, 2, e < 0 ? "" : g_logText[e]);
}

void cmd_getLogCount(void* vm) {
  setCommandName("getLogCount");
  g_scriptHost.returnInt(vm, 1, g_logCount);
}

void cmd_getLogLine(void* vm) {
  setCommandName("getLogLine");
  const int e = logEntryOfAge(ageArgument(vm));
  g_scriptHost.returnInt(vm, 2, e < 0 ? 0 : g_logLineCounts[e]);
}

void cmd_getSaveLog(void* vm) {
  setCommandName("getSaveLog");
  const int e = logEntryOfAge(ageArgument(vm));
  g_scriptHost.returnInt(vm, 2, e < 0 ? 0 : g_logSaveFlags[e]);
}

void cmd_setTagLog(void* vm) {
  setCommandName("setTagLog");
  size_t length = 0;
  // Without an argument the name is null and nothing changes.
  const char* name = g_scriptHost.countArgs(vm) >= 1 ? g_scriptHost.getArgBytes(vm, 1, &length) : nullptr;
  if (!name || g_logIndex < 0 || g_logIndex >= kLogEntries) return;
  // 255 bytes at most, so the terminator fits in the 256-byte field.
  const int n = wholeCharacters(name, static_cast<int>(length), kLogNameBytes - 1);
  std::memcpy(g_logName[g_logIndex], name, static_cast<size_t>(n));
  g_logName[g_logIndex][n] = 0;
  g_logNameLength = n;
}

void cmd_setLog(void* vm) {
  setCommandName("setLog");
  if (g_logIndex < 0 || g_logIndex >= kLogEntries) return;
  size_t length = 0;
  const char* text = g_scriptHost.getArgBytes(vm, 1, &length);
  const int lines = g_scriptHost.getArgInt(vm, 2);
  const int flags = g_scriptHost.getArgInt(vm, 3);
  const int e = g_logIndex;
  // Flag bit 1 appends to the entry's text; otherwise writing starts again at byte 0.
  if (!(flags & 1)) g_logTextPos = 0;
  // The entry is terminated at the position first, so without a text argument it ends there.
  g_logText[e][g_logTextPos < kLogTextBytes ? g_logTextPos : kLogTextBytes - 1] = 0;
  if (text) appendLogText(text, static_cast<int>(length));
  // The line count is kept in 8 bits.
  g_logLineCounts[e] = static_cast<uint8_t>(lines);
  recordPosition(e, flags);
  // Flag bit 2 stores save flag 0; otherwise the current setSaveFlag value is stored.
  g_logSaveFlags[e] = (flags & 2) ? 0 : static_cast<uint8_t>(g_saveFlag);
  // A message written by the script itself ends the search for a fast-forward's target.
  if (!(flags & 2)) clearJumpTarget();
}

void cmd_getTagLog(void* vm) {
  setCommandName("getTagLog");
  const int e = logEntryOfAge(ageArgument(vm));
  g_scriptHost.returnString(vm, 2, e < 0 ? "" : g_logName[e]);
}

void handleGetTag(const char* text, int length) {
  setCommandName("getTag");
  const int e = g_logIndex >= 0 && g_logIndex < kLogEntries ? g_logIndex : -1;
  // The stored name length is used only while it lies inside the name field; otherwise an empty
  // name is split.
  const int n = g_logNameLength > 0 && g_logNameLength < kLogNameBytes ? g_logNameLength : 0;
  assignNameParts(0, text, length, e, n);
}

void handleGetTagLog(const char* text, int length) {
  setCommandName("getTagLog");
  // The first comma-separated piece is the age expression; without pieces the cell keeps its
  // initial number.
  const std::vector<std::string> pieces = splitQuoted(text, length > 0 ? static_cast<size_t>(length) : 0, ',');
  ScriptArgCell age;
  if (!pieces.empty()) evaluateExpressionInto(age, pieces[0].data(), pieces[0].size());
  const int e = logEntryOfAge(static_cast<int>(age.number));
  // Variables are taken from piece 1 on, past the age, and the whole stored name is split.
  assignNameParts(1, text, length, e, e < 0 ? 0 : static_cast<int>(std::strlen(g_logName[e])));
}
