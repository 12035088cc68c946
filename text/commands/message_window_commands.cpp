// The message window commands (see message_window_commands.h).
#include "text/commands/message_window_commands.h"

#include <cstring>

#include "runtime/keyvalue.h"
#include "script/script.h"
#include "text/backlog.h"
#include "text/commands/typing_commands.h"
#include "text/message_layout.h"
#include "text/message_window.h"
#include "text/text_object.h"

namespace {

// Reads int arguments 1, 2, ... into the globals given.
void readInts(void* vm, std::initializer_list<int*> targets) {
  // Arguments are read in list order, starting from argument 1.
  int i = 1;
  for (int* t : targets) *t = g_scriptHost.getArgInt(vm, i++);
}

}  // namespace

void cmd_setMessLine(void* vm) {
  setCommandName("setMessLine");
  readInts(vm, {&g_messLineJoin, &g_messLineFlags});
}

void cmd_setMessIndent(void* vm) {
  setCommandName("setMessIndent");
  readInts(vm, {&g_messBracketIndent, &g_messIndentMode});
}

void cmd_setMessXY(void* vm) {
  setCommandName("setMessXY");
  readInts(vm, {&g_messX, &g_messY});
  // Text and ruby take the same origin and are placed again from it.
  for (CString* t : {&g_messageText, &g_messageRuby}) {
    t->originX = g_messX;
    t->originY = g_messY;
    t->PlaceAll(0, 0);
  }
}

void cmd_setMessWH(void* vm) {
  setCommandName("setMessWH");
  readInts(vm, {&g_messColumns, &g_messRows, &g_messFontSize, &g_messGlyphHeight, &g_messCharSpacing,
                     &g_messLineSpacing});
  applyMessageStyle();
}

void cmd_setMessSXY(void* vm) {
  setCommandName("setMessSXY");
  // Only argument 2, the vertical shift, is read.
  const int dy = g_scriptHost.getArgInt(vm, 2);
  for (CString* t : {&g_messageText, &g_messageRuby}) {
    t->shiftY = dy;
    t->PlaceAll(0, 0);
  }
}

void cmd_setMessLog(void* vm) {
  setCommandName("setMessLog");
  readInts(vm, {&g_logColumns, &g_logRows, &g_logFontSize, &g_logCharWidth, &g_logCharSpacing,
                     &g_logLineSpacing});
  // The column count grows by 2 after it is read; logsp sizes its sprite width from it.
  g_logColumns += 2;
}

void cmd_i(void* vm) {
  setCommandName("i");
  g_penColumn = g_scriptHost.getArgInt(vm, 1);
  // Columns are half a character cell. Column 4 with size 24 and spacing 2 gives 4 * 26 >> 1 = 52.
  g_penX = g_penColumn * (g_messFontSize + g_messCharSpacing) >> 1;
  // Column 0 also ends the indent.
  if (g_penColumn == 0) g_messIndent = 0;
}

void cmd_n(void*) {
  setCommandName("n");
  // With indent 2, the three bytes of g_lineBreakText[2] are appended and the pen moves to column
  // 2. Otherwise it is one byte of g_lineBreakText[0] and column 0.
  const int k = g_messIndent == 2 ? 2 : 0;
  ++g_pendingBreaks;
  ++g_messLineCount;
  appendLogText(g_lineBreakText[k], k + 1);
  g_penColumn = k;
  g_penX = k * (g_messFontSize + g_messCharSpacing) >> 1;
}

void cmd_getMessLast(void* vm) {
  setCommandName("getMessLast");
  int x = 0, y = 0;
  g_messageText.GetEndPos(&x, &y);
  // The result is a list: x, then y.
  g_scriptHost.newResultList(vm);
  g_scriptHost.returnInt(vm, 1, x);
  g_scriptHost.appendResult(vm);
  g_scriptHost.returnInt(vm, 2, y);
  g_scriptHost.appendResult(vm);
}

void cmd_getPage(void* vm) {
  setCommandName("getPage");
  // 1 while bit 2 of g_messWait is set.
  g_scriptHost.returnInt(vm, 1, (g_messWait & 2) ? 1 : 0);
}

void cmd_getWindowVisible(void* vm) {
  setCommandName("getWindowVisible");
  g_scriptHost.returnInt(vm, 1, g_messWindowVisible);
}

void cmd_setMessStr(void* vm) {
  setCommandName("setMessStr");
  size_t length = 0;
  const char* text = g_scriptHost.countArgs(vm) >= 1 ? g_scriptHost.getArgBytes(vm, 1, &length) : nullptr;
  if (!text) return;
  size_t kept = 0;
  // Blanks around the text are trimmed; kept is the count of bytes left.
  const char* trimmed = trimRange(text, 0, static_cast<int>(length) - 1, &kept);
  // The layout reads up to the terminating zero at the text's end.
  const std::string line(trimmed, kept);
  g_messTextPos = 0;
  layoutMessageLine(line.c_str(), static_cast<int>(line.size()), 0, 0);
}

void cmd_resetMess(void*) {
  setCommandName("resetMess");
  if (g_logIndex < 0 || g_logIndex >= kLogEntries) return;
  const char* entry = g_logText[g_logIndex];
  // A position outside 1..1023 counts as an empty entry.
  const int end = g_logTextPos > 0 && g_logTextPos < kLogTextBytes ? g_logTextPos : 0;
  // In indent mode 1, a leading CP932 full-width space (0x81 0x40) is dropped before laying the
  // page out again.
  const int skip = g_messIndentMode == 1 && end >= 2 && entry[0] == '\x81' && entry[1] == '\x40' ? 2 : 0;
  // The text is copied out before its position drops to 0 and the page is laid out again from it.
  const std::string buffer(entry + skip, static_cast<size_t>(end - skip));
  g_logTextPos = 0;
  g_messLineCount = 0;
  g_messTextPos = g_penColumn = g_penX = g_messIndent = 0;
  g_messageText.Clear();
  g_messageRuby.Clear();
  g_messRevealTime = 0;
  // An empty entry only clears the page.
  if (!buffer.empty()) layoutMessageLine(buffer.c_str(), static_cast<int>(buffer.size()), 0, 0);
  // The reveal is finished even when the entry was empty.
  finishReveal();
}
