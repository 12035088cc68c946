// Reading-mode flags (see reading_modes.h).
#include "script/core/reading_modes.h"

// Each flag here is an int used as a truth value, except g_modeChange. g_modeChange holds the
// notice number for the input wait, and stays 0 when no notice is pending.
int g_skipMode = 0;
int g_skipping = 0;
int g_autoMode = 0;
int g_modeChange = 0;
int g_alreadyRead = 0;
int g_messWindowVisible = 0;
uint32_t g_messRevealTime = 0;
// Only g_jumpTargetSet says whether a target exists. clearJumpTarget leaves g_jumpTargetLine
// unchanged, so read the line only while the flag is true.
bool g_jumpTargetSet = false;
uint64_t g_jumpTargetScript = 0;
int32_t g_jumpTargetLine = 0;

namespace {

void noJumpStep() {}

}  // namespace

const JumpHooks kDefaultJumpHooks{noJumpStep, noJumpStep};
JumpHooks g_jumpHooks = kDefaultJumpHooks;

void setJumpTarget(uint64_t script, int32_t line) {
  g_jumpTargetSet = true;
  g_jumpTargetScript = script;
  g_jumpTargetLine = line;
}

void clearJumpTarget() {
  g_jumpTargetSet = false;
  g_jumpTargetScript = 0;
}
