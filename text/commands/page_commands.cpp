// clearMess, clearMess2, formatMess and the entry close (see page_commands.h).
#include "text/commands/page_commands.h"

#include <cstring>

#include "graphics/screen_transform.h"
#include "script/script.h"
#include "text/backlog.h"
#include "text/message_layout.h"
#include "text/text_object.h"

namespace {

// The resting value of one screen transform value: where a running animation ends.
int16_t restingScreenValue(int32_t start, int32_t delta, const float* current) {
  // Yields the end value of a running tween, start + delta, whenever delta is non-zero, and
  // otherwise the value now held at g_screenBuf. For example, start 100 and delta -20 give 80
  // whatever the current value is.
  return static_cast<int16_t>(delta != 0 ? start + delta : static_cast<int32_t>(current[g_screenBuf]));
}

// Empties the visible page: the line count and both message text objects. clearMess and formatMess
// call it after the backlog work is done.
void clearPage() {
  g_messLineCount = 0;
  g_messageText.Clear();
  g_messageRuby.Clear();
}

// The keep argument is optional; without it, keep is 0 and the backlog moves to the next entry.
int keepArgument(void* vm) { return g_scriptHost.countArgs(vm) >= 1 ? g_scriptHost.getArgInt(vm, 1) : 0; }

}  // namespace

void clearMessBody(int keep) {
  // An index out of range is reset to 0 before it is used to index the per-entry arrays.
  if (g_logIndex < 0 || g_logIndex >= kLogEntries) g_logIndex = 0;
  const int e = g_logIndex;
  recordLogImages();
  g_logScreenX[e] = static_cast<uint16_t>(restingScreenValue(g_screenTweenStartX, g_screenTweenDeltaX, g_screenX));
  g_logScreenY[e] = static_cast<uint16_t>(restingScreenValue(g_screenTweenStartY, g_screenTweenDeltaY, g_screenY));
  g_logScreenW[e] = static_cast<uint16_t>(restingScreenValue(g_screenTweenStartW, g_screenTweenDeltaW, g_screenW));
  g_logScreenH[e] = static_cast<uint16_t>(restingScreenValue(g_screenTweenStartH, g_screenTweenDeltaH, g_screenH));
  // The count stops at kLogEntries while the index keeps wrapping, so the backlog acts as a ring
  // of kLogEntries entries.
  if (g_logCount < kLogEntries) ++g_logCount;
  g_logTextPos = g_logNameLength = 0;
  g_messRevealTime = 0;
  g_pageMessageCount = 0;
  if (!keep) g_logIndex = (g_logIndex + 1) % kLogEntries;
  g_messWait = 0;
  g_logName[g_logIndex][0] = 0;
  g_logText[g_logIndex][0] = 0;
}

void cmd_clearMess(void* vm) {
  setCommandName("clearMess");
  clearMessBody(keepArgument(vm));
  clearPage();
}

void cmd_clearMess2(void* vm) {
  setCommandName("clearMess2");
  const int keep = keepArgument(vm);
  // Wait bit 2 turns this into a full clearMess, including the command name reported.
  if (g_messWait & 2) {
    setCommandName("clearMess");
    clearMessBody(keep);
    clearPage();
  } else if ((g_messLineFlags & 4) && g_pageMessageCount > 0) {
    clearMessBody(keep);
    ++g_messLineCount;
  } else {
    g_messRevealTime = 0;
  }
}

void cmd_formatMess(void*) {
  setCommandName("formatMess");
  g_messageStartLine = 0;
  clearBacklog();
  // A new game: the old game's save stack would otherwise go into every save.
  g_pushedState.clear();
  g_saveStackDepth = 0;
  g_messRevealTime = 0;
  g_pageMessageCount = g_messWait = 0;
  clearPage();
}
