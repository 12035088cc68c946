// setMessLine, setMessIndent, setMessXY, setMessWH.
#include "text/commands/message_window_commands.h"

#include "script/script.h"
#include "text/message_layout.h"
#include "text/message_window.h"
#include "text/text_object.h"

namespace {

// Reads count int arguments into the globals given, all or none.
bool readInts(void* vm, std::initializer_list<int*> targets) {
  if (!enoughArgs(g_scriptHost.countArgs(vm), static_cast<int>(targets.size()))) return false;
  int i = 1;
  for (int* t : targets) *t = g_scriptHost.getArgInt(vm, i++);
  return true;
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
  if (!readInts(vm, {&g_messX, &g_messY})) return;
  for (CString* t : {&g_messageText, &g_messageRuby}) {
    t->originX = g_messX;
    t->originY = g_messY;
    t->PlaceAll(0, 0);
  }
}

void cmd_setMessWH(void* vm) {
  setCommandName("setMessWH");
  if (!readInts(vm, {&g_messColumns, &g_messRows, &g_messFontSize, &g_messGlyphHeight, &g_messCharSpacing,
                     &g_messLineSpacing}))
    return;
  applyMessageStyle();
}
