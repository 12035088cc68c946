// The save stack: states pushed in memory, popped back at once or to a backlog message,
// and the load of a whole container (a slot file or the stack itself).
#include "persist/save_stack.h"

#include <string_view>
#include <vector>

#include "persist/persist_texts.h"
#include "persist/save_format.h"
#include "persist/save_state.h"
#include "runtime/crc.h"
#include "runtime/log.h"
#include "script/script.h"
#include "text/backlog.h"

void loadStateStack(const char* text, size_t length, int flag, const KeyValueViews* currentState) {
  // The restore leaves g_pushedState alone; the pieces are copied before it is replaced.
  const std::string container(text, length);
  const std::vector<std::string_view> pieces = splitSaveContainer(container);
  const size_t k = pieces.size() - 1;
  const int preferFile2 = flag != 0 && k == 0 ? 1 : 0;
  if (currentState) restoreSaveStateLines(*currentState, preferFile2);
  else restoreSaveState(pieces[k].data(), pieces[k].size(), preferFile2);
  g_pushedState = joinSaveStack(pieces, k == 0 ? 1 : k);
}

void pushSaveState(int mode, const char* label, size_t labelLength) {
  const bool append = mode != 0 && !g_pushedState.empty();
  if (!append) g_saveStackDepth = 0;
  buildSaveState();
  if (label && labelLength > 0) {
    // The label is given with its leading "*".
    const uint32_t hash = labelLength > 1 ? crc32_hash2(label + 1, static_cast<unsigned>(labelLength - 1)) : 0;
    auto found = g_labelMap.find(hash);
    if (labelLength > 1 && found != g_labelMap.end()) {
      g_saveStateText += "File2=";
      appendB32(g_saveStateText, found->second.scriptKey);
      g_saveStateText += ',';
      appendDec(g_saveStateText, found->second.line - 1);
      g_saveStateText += '\n';
    } else {
      reportError(std::string(label, labelLength) + kSaveLabelMissing);
    }
  }
  std::string state = g_saveStateText;
  appendSaveComment(state, g_saveComment);
  if (append) {
    g_pushedState += kSaveSeparatorLine;
    g_pushedState += state;
    ++g_saveStackDepth;
  } else {
    g_pushedState = std::move(state);
  }
  g_saveStateText.clear();
}

int popSaveState(int n) {
  if (n == -1) {
    const int depth = g_saveStackDepth;
    const std::string stack = g_pushedState;
    loadStateStack(stack.data(), stack.size(), 1);
    if (depth != 0) {
      g_logIndex = g_logIndex > 0 ? g_logIndex - 1 : kLogEntries - 1;
      if (g_logCount > 1) --g_logCount;
      g_saveStackDepth = depth - 1;
    }
    return 1;
  }
  if (n < 0 || n >= kLogEntries) return 0;
  int e = g_logIndex - n;
  if (e < 0) e += kLogEntries;
  const std::string stack = g_pushedState;
  const std::vector<std::string_view> pieces = splitSaveContainer(stack);
  const size_t d = g_logSaveDepth[e];
  if (d >= pieces.size()) return 0;
  // An entry recorded with the key 0 (older saves) is a message of the start script.
  const uint64_t script = g_logScript[e] ? g_logScript[e] : g_startScriptKey;
  const int32_t line = g_logLine[e];
  restoreSaveState(pieces[d].data(), pieces[d].size(), 1);
  g_pushedState = joinSaveStack(pieces, d + 1);
  g_saveStackDepth = static_cast<int>(d);
  // The script runs forward without drawing up to the entry's message, where the
  // message-line step ends the fast-forward.
  setJumpTarget(script, line);
  g_pendingLabel = 0;
  g_jumpMode = 2;
  return 1;
}
