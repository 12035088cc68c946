// The reading modes: auto, skip and the fast-forwards (jumps), the notices their changes
// leave for the input wait, and the end of a jump.
#include <string>

#include "settings/settings.h"
#include "runtime/crc.h"
#include "script/core/labels.h"
#include "script/core/line_loop.h"
#include "script/core/reading_modes.h"
#include "script/core/error_report.h"
#include "script/core/script_loader.h"
#include "script/core/command_map.h"
#include "script/core/script_host.h"

namespace {

// The notice of modes stopped: the modes that were on, then "stopped".
int stoppedNotice() { return ((g_skipMode ? 2 : 0) | (g_autoMode ? 1 : 0)) << 4 | 1; }

void stopAutoAndSkip() {
  g_modeChange = stoppedNotice();
  g_skipping = g_skipMode = g_autoMode = 0;
  g_alreadyReadAutoSkip &= 1;
}

}  // namespace

void endJumpMode() {
  g_skipping = g_skipMode = g_jumpMode = 0;
  g_modeChange = 0x41;
  g_jumpHooks.rebuildAfterJump();
  g_tokenIndex = 0;
  g_jumpFlag = 1;
  // A switch to the level the run is in: the loop takes the pending label after it, or goes
  // on in the same script. (A switch to level 0 went on at this line number of the start
  // script when a jump ended in another script without "load_lb".)
  g_levelSwitch = g_currentLevel + 1;
  const uint32_t loadLabel = crc32_hash("load_lb");
  if (g_labelMap.contains(loadLabel)) g_pendingLabel = loadLabel;
  g_messWindowVisible = 0;
}

bool applyJumpTarget(int32_t line, uint32_t blockFlag) {
  if (!g_jumpTargetSet) return false;
  if (runningScriptKey() == g_jumpTargetScript && line >= g_jumpTargetLine) {
    endJumpMode();
    clearJumpTarget();
    g_alreadyRead = static_cast<int>(blockFlag);
  }
  return true;
}

void cmd_setAuto(void* vm) {
  setCommandName("setAuto");
  const int mode = argInt(vm, 1);
  if (mode == 0) {
    if (g_modeChange == 0) stopAutoAndSkip();
    return;
  }
  if (!g_messWindowVisible) return;
  if (mode == 1) {
    g_modeChange = (g_skipMode ? 1 : 0) << 5 | 2;
    g_autoMode = 1;
  } else if (g_autoMode) {
    g_modeChange = 0x11;
    g_autoMode = 0;
  } else {
    g_modeChange = 2;
    g_autoMode = 1;
  }
  g_alreadyReadAutoSkip &= 1;
  g_skipMode = g_skipping = 0;
}

void cmd_setSkip(void* vm) {
  setCommandName("setSkip");
  const int mode = argInt(vm, 1);
  if (mode == 0) {
    if (g_modeChange == 0) stopAutoAndSkip();
    return;
  }
  if (!g_messWindowVisible) return;
  const bool mayStart = g_alreadyRead || g_alreadyReadSkip;
  if (mode != 1 && g_skipMode) {
    g_modeChange = 0x21;
    g_alreadyReadAutoSkip &= 1;
    g_skipMode = g_skipping = g_autoMode = 0;
    return;
  }
  if (!mayStart) return;  // skip mode runs over text not read only when the setting allows it
  g_modeChange = mode == 1 ? ((g_autoMode ? 1 : 0) << 4 | 3) : 3;
  g_skipMode = g_skipping = 1;
  g_autoMode = 0;
}

void cmd_setJump(void*) {
  g_autoMode = g_skipMode = 0;
  g_jumpMode = 1;
}

void cmd_stopMode(void*) {
  setCommandName("stopMode");
  if (((g_skipMode && g_selectSkipMode) || (g_autoMode && g_selectAutoMode)) && g_modeChange == 0)
    stopAutoAndSkip();
  if (g_jumpMode) {
    g_jumpHooks.commitFrame();
    endJumpMode();
    g_jumpFlag = 2;  // leave the line and take the pending label first
  }
}

void cmd_fileJump(void* vm) {
  setCommandName("fileJump");
  size_t length = 0;
  const char* file = g_scriptHost.getArgBytes(vm, 1, &length);
  const int line = argInt(vm, 2);
  if (!file || length == 0 || line == 0) {
    errorc(kMsgBadFileJump, 1);
    return;
  }
  setJumpTarget(crc64_hash2(file, static_cast<unsigned int>(length)), line - 1);
  g_pendingLabel = 0;
  g_jumpMode = 4;
}

void cmd_getMode(void* vm) {
  setCommandName("getMode");
  const int mode = (g_autoMode ? 1 : 0) | (g_skipMode ? 2 : 0) | (g_skipping ? 4 : 0) | (g_jumpTargetSet ? 8 : 0) |
                   g_jumpMode << 4;
  g_scriptHost.returnInt(vm, 1, mode);
}

void cmd_getSkip(void* vm) {
  setCommandName("getSkip");
  g_scriptHost.returnInt(vm, 1, (g_skipMode ? 1 : 0) | (g_skipping ? 2 : 0));
}

void cmd_getAlreadyRead(void* vm) {
  setCommandName("getAlreadyRead");
  g_scriptHost.returnInt(vm, 1, g_alreadyRead);
}

// The text blocks marked read, then all text blocks, over every loaded script.
void cmd_getAlreadyReadFlag(void* vm) {
  setCommandName("getAlreadyReadFlag");
  int64_t read = 0, all = 0;
  for (const auto& [key, blocks] : g_loadedScripts) {
    all += static_cast<int64_t>(blocks.size());
    for (const auto& [line, flag] : blocks) read += flag ? 1 : 0;
  }
  g_scriptHost.returnInt(vm, 1, static_cast<int32_t>(read));
  g_scriptHost.returnInt(vm, 2, static_cast<int32_t>(all));
}
